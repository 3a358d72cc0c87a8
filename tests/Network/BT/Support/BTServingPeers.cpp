#include "tests/Network/BT/Support/BTServingPeers.h"

#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "tests/Network/Support/NetworkTestSupport.h"

#include <map>
#include <memory>

namespace BTTest
{

using namespace Tessik;

namespace
{

const _dword _PIECE = 1024;

struct Serving
{
    std::string mFile;
    std::map<_dword, std::unique_ptr<ServingPeer>> mPeers;
};

Serving& State()
{
    static Serving serving;
    return serving;
}

void SendPiece(ServingPeer& peer, _dword connection, _dword task, _dword offset, const char* data, _dword length)
{
    char message[_PIECE + 64];
    const _dword size = BTMessageBuilder::BuildFileDataAck(message, sizeof(message), task, offset, data, length);
    if (peer.mSession->SendNow(connection, message, size))
        peer.mServed += length;
}

// The asked bytes in order; a liar first sends a corrupt piece at the start
// of the chunk after the asked one.
void AnswerChunkRequest(ServingPeer& peer, _dword connection, const void* data, _dword length)
{
    BTMessageParser::WithStringPair<BTFileDataMessage> request;
    if (!BTMessageParser::ParseFileDataReq(data, length, request))
        return;
    const std::string& file = State().mFile;
    const _dword task = request.mFixed.mTaskID, offset = request.mFixed.mOffset, bytes = request.mFixed.mLength;
    peer.mRequests++;
    if (peer.mLies && offset + bytes < file.size())
    {
        const std::string garbage(_PIECE, '\xEE');
        SendPiece(peer, connection, task, offset + bytes, garbage.data(), _PIECE);
    }
    for (_dword done = 0; done < bytes && offset + done < file.size(); done += _PIECE)
    {
        const _dword piece = bytes - done < _PIECE ? bytes - done : _PIECE;
        std::string bytesout = file.substr(offset + done, piece);
        if (peer.mFlips)
            bytesout[0] = (char) ~bytesout[0];
        SendPiece(peer, connection, task, offset + done, bytesout.data(), piece);
    }
}

void OnServingPacket(_dword session, _dword connection, void* data, _dword length)
{
    ServingPeer& peer = *State().mPeers[session];
    BTHeader header;
    if (!BTMessageParser::ParseHeader(data, length, header))
        return;
    if (header.mID == BTMessage::_ID_RESOURCE_CHECK_REQ && peer.mAnswersChecks)
    {
        BTMessageParser::WithText<BTFileKeyRequestMessage> ask;
        if (!BTMessageParser::ParseFileKeyRequest(data, length, ask))
            return;
        char answer[sizeof(BTResourceCheckAckMessage)];
        const _dword size = BTMessageBuilder::BuildResourceCheckAck(answer, sizeof(answer), ask.mFixed.mTaskID, 1);
        peer.mSession->SendNow(connection, answer, size);
    }
    else if (header.mID == BTMessage::_ID_FILE_DATA_REQ)
        AnswerChunkRequest(peer, connection, data, length);
}

void OnServingLink(_dword, _dword)
{
}

}

ServingPeer& ServeFile(NetworkManager& manager, BTSession& session, const std::string& file, bool lies)
{
    State().mFile = file;
    std::unique_ptr<ServingPeer>& peer = State().mPeers[session.GetSessionID()];
    peer.reset(new ServingPeer());
    peer->mSession = &session;
    peer->mLies = lies;
    manager.SetReceivePacketCallback(OnServingPacket, session.GetSessionID());
    manager.SetCreateConnectionCallback(OnServingLink, session.GetSessionID());
    ScopedLock lock(*manager.GetLock());
    session.GetHostAddress(BTSession::_LINK_PEER_IN, peer->mAddress);
    return *peer;
}

ServingPeer& AddServingPeer(NetworkManager& manager, _dword id, _word type, const std::string& file, bool lies)
{
    BTSession& session = *static_cast<BTSession*>(manager.CreateBTSession(id, 32));
    {
        ScopedLock lock(*manager.GetLock());
        session.Host(NetworkTest::Loopback(type), BTSession::_LINK_PEER_IN);
    }
    return ServeFile(manager, session, file, lies);
}

void ClearServingPeers()
{
    State().mPeers.clear();
    State().mFile.clear();
}

}

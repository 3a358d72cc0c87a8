/*
 * Turns BT sessions into scripted file servers by putting its own packet callback in place on
 * them. A chunk request is parsed, recorded on its peer and put into a common list of kept
 * requests; depending on the hold mode it is answered at once or stays there until a release. The
 * callbacks are plain functions that get just a session id, so the file, the peers, the mode and
 * the kept requests live in one static state. ClearServingPeers must empty it between tests.
 */
#include "tests/Network/BT/Support/BTServingPeers.h"

#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "tests/Network/Support/NetworkTestSupport.h"

#include <map>
#include <memory>
#include <vector>

namespace BTTest
{

using namespace Tessik;

namespace
{

const _dword _PIECE = 1024;

// A chunk request kept while the peers hold their answers.
struct KeptRequest
{
    ServingPeer* mPeer;
    _dword mConnection;
    _dword mTask, mOffset, mLength;
};

// UntilEachIsAsked ends by itself and falls back to None; UntilAnswered stays in force after
// AnswerHeld, so later requests are kept again.
enum class Hold
{
    None,
    UntilEachIsAsked,
    UntilAnswered,
};

struct Serving
{
    std::string mFile;
    // Keyed by session id; each peer has its own allocation, so references given to tests stay
    // valid while others are added.
    std::map<_dword, std::unique_ptr<ServingPeer>> mPeers;
    Hold mHold = Hold::None;
    std::vector<KeptRequest> mKept;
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
    // Only pieces that the link accepted count as served.
    if (peer.mSession->SendNow(connection, message, size))
        peer.mServed += length;
}

// The asked bytes in order; a liar first sends a corrupt piece at the start
// of the chunk after the asked one, or of the first chunk after the last.
void Answer(const KeptRequest& request)
{
    ServingPeer& peer = *request.mPeer;
    const std::string& file = State().mFile;
    const _dword offset = request.mOffset, bytes = request.mLength;
    // For a request of 65536 bytes at 0 in a longer file the corrupt piece goes to 65536; for the
    // request that reaches the file's end it goes to 0. A file of one chunk gives next == offset,
    // and no corrupt piece is sent.
    const _dword next = offset + bytes < file.size() ? offset + bytes : 0;
    if (peer.mLies && next != offset)
    {
        const std::string garbage(_PIECE, '\xEE');
        SendPiece(peer, request.mConnection, request.mTask, next, garbage.data(), _PIECE);
    }
    // A request for 4660 bytes becomes four pieces of 1024 and one of 564.
    for (_dword done = 0; done < bytes && offset + done < file.size(); done += _PIECE)
    {
        const _dword piece = bytes - done < _PIECE ? bytes - done : _PIECE;
        std::string bytesout = file.substr(offset + done, piece);
        // Inverting all bits guarantees a value different from the true one, whatever the byte
        // was.
        if (peer.mFlips)
            bytesout[0] = (char) ~bytesout[0];
        SendPiece(peer, request.mConnection, request.mTask, offset + done, bytesout.data(), piece);
    }
}

bool EachWasAsked()
{
    // mAsked covers a peer's whole life, so a request from before the hold began counts too.
    for (const auto& peer : State().mPeers)
        if (peer.second->mAsked.empty())
            return false;
    return true;
}

// Kept while the peers hold their answers; unless the test answers them,
// the request that makes every peer asked lets all kept ones go.
void AnswerChunkRequest(ServingPeer& peer, _dword connection, const void* data, _dword length)
{
    BTMessageParser::WithStringPair<BTFileDataMessage> request;
    if (!BTMessageParser::ParseFileDataReq(data, length, request))
        return;
    // Recorded before the hold is decided, so that a test can see what was asked while the answers
    // are still kept.
    peer.mAsked.push_back(request.mFixed.mOffset);
    peer.mHeldBytes += request.mFixed.mLength;
    Serving& serving = State();
    serving.mKept.push_back(
        { &peer, connection, request.mFixed.mTaskID, request.mFixed.mOffset, request.mFixed.mLength });
    // With three peers, requests to the first two are kept; the first request to the third passes
    // this test and releases them all. Without a hold the list has just the new request, which
    // goes out at once.
    if (serving.mHold == Hold::UntilAnswered || (serving.mHold == Hold::UntilEachIsAsked && !EachWasAsked()))
        return;
    serving.mHold = Hold::None;
    AnswerHeld();
}

void OnServingPacket(_dword session, _dword connection, void* data, _dword length)
{
    ServingPeer& peer = *State().mPeers[session];
    BTHeader header;
    if (!BTMessageParser::ParseHeader(data, length, header))
        return;
    // A silent peer's check request matches neither branch and is dropped.
    if (header.mID == BTMessage::_ID_RESOURCE_CHECK_REQ && peer.mAnswersChecks)
    {
        BTMessageParser::WithText<BTFileKeyRequestMessage> ask;
        if (!BTMessageParser::ParseFileKeyRequest(data, length, ask))
            return;
        char answer[sizeof(BTResourceCheckAckMessage)];
        const _dword size =
            BTMessageBuilder::BuildResourceCheckAck(answer, sizeof(answer), ask.mFixed.mTaskID, peer.mHoldsFile ? 1 : 0);
        if (peer.mSession->SendNow(connection, answer, size))
            peer.mChecks++;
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
    // The file is common to the peers: the one given last is what all of them serve from then on.
    State().mFile = file;
    std::unique_ptr<ServingPeer>& peer = State().mPeers[session.GetSessionID()];
    peer.reset(new ServingPeer());
    peer->mSession = &session;
    peer->mLies = lies;
    // The peer's record is in place before the callback is set, because OnServingPacket
    // dereferences it without a check.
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
        // The lock is confined to this block, as ServeFile takes it again. Hosting comes first
        // because ServeFile reads the hosted address.
        ScopedLock lock(*manager.GetLock());
        session.Host(NetworkTest::Loopback(type), BTSession::_LINK_PEER_IN);
    }
    return ServeFile(manager, session, file, lies);
}

void ClearServingPeers()
{
    State().mPeers.clear();
    State().mFile.clear();
    State().mHold = Hold::None;
    // Kept requests point into the peers just destroyed, so they must go with them.
    State().mKept.clear();
}

void HoldAnswersUntilEachIsAsked()
{
    State().mHold = Hold::UntilEachIsAsked;
}

void HoldAnswers()
{
    State().mHold = Hold::UntilAnswered;
}

void AnswerHeld()
{
    std::vector<KeptRequest> kept;
    // Swapping empties the common list before sending, so a request that arrives meanwhile joins a
    // new list and leaves this loop undisturbed.
    kept.swap(State().mKept);
    for (const KeptRequest& each : kept)
    {
        each.mPeer->mHeldBytes -= each.mLength;
        Answer(each);
    }
}

}

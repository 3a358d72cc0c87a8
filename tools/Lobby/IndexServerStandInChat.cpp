// IndexServerStandIn: the relays to the chat servers. A client's request to
// the chat master or the chat server comes through the index server; every
// answer goes to the peer it names as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

#include <cstring>

namespace LobbyStandIn
{

namespace
{

enum
{
    _TARGET_AT = 8,
    _TARGET_PROTOCOL_AT = 27,
    _TARGET_SIZE_AT = 33,
    _TARGET_DATA_AT = 37,
};

}

std::vector<std::wstring> IndexServerStandIn::ChatLines() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mChat.ChatLines();
}

size_t IndexServerStandIn::PeerIndex(const Peer& peer)
{
    for (size_t i = 0; i < mPeers.size(); i++)
    {
        const Peer& known = mPeers[i];
        if (known.mByQLUID == peer.mByQLUID &&
            (peer.mByQLUID ? QLFC::IsSameQLUID(known.mQLUID, peer.mQLUID) : known.mHandle == peer.mHandle))
            return i;
    }
    mPeers.push_back(peer);
    return mPeers.size() - 1;
}

void IndexServerStandIn::SendTo(const Peer& peer, const Bytes& message)
{
    if (peer.mByQLUID)
        mProcessor->SendDataTo(peer.mQLUID, message.data(), (_dword) message.size(), _PROTOCOL_TYPE,
                               _PROTOCOL_VERSION, 0);
    else
        mProcessor->SendData(peer.mHandle, message.data(), (_dword) message.size(), _PROTOCOL_TYPE,
                             _PROTOCOL_VERSION);
}

void IndexServerStandIn::NoteLoginOf(_dword handle)
{
    const _dword user = UserOfLogin((_dword) mLogins.size() - 1).m_Field2;
    for (std::pair<_dword, _dword>& known : mHandleUsers)
        if (known.first == handle)
        {
            known.second = user;
            return;
        }
    mHandleUsers.push_back({ handle, user });
}

bool IndexServerStandIn::ReadRelay(const void* payload, _dword length, QLFC::QLUID* target, _byte* protocol,
                                   Bytes* data)
{
    const Bytes message(static_cast<const char*>(payload), length);
    if (OpOf(message) != _OP_RELAY_TO_SERVER || message.size() < _TARGET_DATA_AT)
        return false;
    std::memcpy(target, message.data() + _TARGET_AT, sizeof(*target));
    _dword size = 0;
    std::memcpy(&size, message.data() + _TARGET_SIZE_AT, sizeof(size));
    if (message.size() - _TARGET_DATA_AT != size)
        return false;
    *protocol = (_byte) message[_TARGET_PROTOCOL_AT];
    *data = message.substr(_TARGET_DATA_AT);
    return true;
}

_dword IndexServerStandIn::UserOf(const Peer& source) const
{
    _dword user = source.mByQLUID ? source.mQLUID.m_Field2 : 0;
    for (const std::pair<_dword, _dword>& known : mHandleUsers)
        if (!source.mByQLUID && known.first == source.mHandle)
            user = known.second;
    return user;
}

bool IndexServerStandIn::RelayToChat(const Peer& source, const void* payload, _dword length)
{
    QLFC::QLUID target;
    _byte protocol = 0;
    Bytes data;
    if (!ReadRelay(payload, length, &target, &protocol, &data) || !ChatServerStandIn::Serves(target) ||
        protocol != ChatServerStandIn::_PROTOCOL)
        return false;
    mReceived.push_back(Bytes(static_cast<const char*>(payload), length));
    const std::vector<ChatServerStandIn::Delivery> deliveries = mChat.Answer(PeerIndex(source), UserOf(source), data);
    for (const ChatServerStandIn::Delivery& delivery : deliveries)
        SendTo(mPeers[delivery.mPeer], ServerData(delivery.mFrom, ChatServerStandIn::_PROTOCOL, delivery.mMessage));
    StartRequestedGames();
    return true;
}

}

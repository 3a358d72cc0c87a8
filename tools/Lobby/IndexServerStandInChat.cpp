// IndexServerStandIn: the relays to the chat servers. A client's request to
// the chat master or the chat server comes through the index server; every
// answer goes to the peer it names as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

namespace LobbyStandIn
{

std::vector<std::wstring> IndexServerStandIn::ChatLines() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mChat.ChatLines();
}

bool IndexServerStandIn::RelayToChat(const Peer& source, const void* payload, _dword length)
{
    Bytes data;
    if (!TakeRelayTo(ChatServerStandIn::Serves, ChatServerStandIn::_PROTOCOL, payload, length, &data))
        return false;
    for (const ChatServerStandIn::Delivery& delivery : mChat.Answer(PeerIndex(source), UserOf(source), data))
        Deliver(delivery.mPeer, delivery.mFrom, ChatServerStandIn::_PROTOCOL, delivery.mMessage);
    StartRequestedGames();
    return true;
}

}

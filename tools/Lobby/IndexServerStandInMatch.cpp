// IndexServerStandIn: the match master. The games that chat rooms ask for
// and the relays to the match master are answered to the peers the answers
// name, as the server's data; the game server is the lobby's own address.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

namespace LobbyStandIn
{

std::vector<MatchServerStandIn::Game> IndexServerStandIn::MatchGames() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mMatch.Games();
}

void IndexServerStandIn::StartRequestedGames()
{
    for (const ChatServerStandIn::GameRequest& request : mChat.TakeGameRequests())
        for (const MatchServerStandIn::Delivery& delivery : mMatch.StartGame(request.mRoomID, request.mMembers, mAddress))
            Deliver(delivery.mPeer, MatchServerStandIn::ServerQLUID(), MatchServerStandIn::_PROTOCOL, delivery.mMessage);
}

bool IndexServerStandIn::RelayToMatch(const Peer& source, const void* payload, _dword length)
{
    Bytes data;
    if (!TakeRelayTo(MatchServerStandIn::Serves, MatchServerStandIn::_PROTOCOL, payload, length, &data))
        return false;
    for (const MatchServerStandIn::Delivery& delivery : mMatch.Answer(PeerIndex(source), data))
        Deliver(delivery.mPeer, MatchServerStandIn::ServerQLUID(), MatchServerStandIn::_PROTOCOL, delivery.mMessage);
    return true;
}

}

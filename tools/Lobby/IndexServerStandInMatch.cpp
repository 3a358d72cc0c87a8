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
            SendTo(mPeers[delivery.mPeer],
                   ServerData(MatchServerStandIn::ServerQLUID(), MatchServerStandIn::_PROTOCOL, delivery.mMessage));
}

bool IndexServerStandIn::RelayToMatch(const Peer& source, const void* payload, _dword length)
{
    QLFC::QLUID target;
    _byte protocol = 0;
    Bytes data;
    if (!ReadRelay(payload, length, &target, &protocol, &data) || !MatchServerStandIn::Serves(target) ||
        protocol != MatchServerStandIn::_PROTOCOL)
        return false;
    mReceived.push_back(Bytes(static_cast<const char*>(payload), length));
    for (const MatchServerStandIn::Delivery& delivery : mMatch.Answer(PeerIndex(source), data))
        SendTo(mPeers[delivery.mPeer],
               ServerData(MatchServerStandIn::ServerQLUID(), MatchServerStandIn::_PROTOCOL, delivery.mMessage));
    return true;
}

}

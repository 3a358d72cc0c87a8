// IndexServerStandIn: the relays to the buddy master. A client's request
// comes through the index server; every answer goes to the peer it names as
// the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

namespace LobbyStandIn
{

std::vector<std::wstring> IndexServerStandIn::BuddyChatLines() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mBuddy.ChatLines();
}

bool IndexServerStandIn::RelayToBuddy(const Peer& source, const void* payload, _dword length)
{
    QLFC::QLUID target;
    _byte protocol = 0;
    Bytes data;
    if (!ReadRelay(payload, length, &target, &protocol, &data) || !BuddyServerStandIn::Serves(target) ||
        protocol != BuddyServerStandIn::_PROTOCOL)
        return false;
    mReceived.push_back(Bytes(static_cast<const char*>(payload), length));
    const std::vector<BuddyServerStandIn::Delivery> deliveries = mBuddy.Answer(PeerIndex(source), UserOf(source), data);
    for (const BuddyServerStandIn::Delivery& delivery : deliveries)
        SendTo(mPeers[delivery.mPeer],
               ServerData(BuddyServerStandIn::ServerQLUID(), BuddyServerStandIn::_PROTOCOL, delivery.mMessage));
    return true;
}

}

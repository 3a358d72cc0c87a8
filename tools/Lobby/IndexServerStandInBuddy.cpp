// IndexServerStandIn: the relays to the buddy master and the data that
// clients send to a user through the relay server. A client's request comes
// through the index server; every answer goes to the peer it names as the
// buddy master's data.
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
    Bytes data;
    std::vector<BuddyServerStandIn::Delivery> deliveries;
    const _dword user = UserOf(source);
    if (TakeRelayTo(BuddyServerStandIn::Serves, BuddyServerStandIn::_PROTOCOL, payload, length, &data))
        deliveries = mBuddy.Answer(PeerIndex(source), user, data);
    else if (TakeRelayByType(BuddyServerStandIn::_RELAY_SERVER_TYPE, BuddyServerStandIn::_PROTOCOL, payload, length,
                             &data))
        deliveries = mBuddy.Relay(PeerIndex(source), user, NameOfUser(user), data);
    else
        return false;
    for (const BuddyServerStandIn::Delivery& delivery : deliveries)
        Deliver(delivery.mPeer, BuddyServerStandIn::ServerQLUID(), BuddyServerStandIn::_PROTOCOL, delivery.mMessage);
    return true;
}

std::wstring IndexServerStandIn::NameOfUser(_dword user) const
{
    for (_dword nth = 0; nth < mLogins.size(); nth++)
        if (UserOfLogin(nth).m_Field2 == user)
            return mAccountName.empty() ? mLogins[nth].mUserName : mAccountName;
    return std::wstring();
}

std::vector<BuddyServerStandIn::StoredMessage> IndexServerStandIn::BuddyMessages() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mBuddy.StoredMessages();
}

}

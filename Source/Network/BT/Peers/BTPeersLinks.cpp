// The peer links of a session and what the peer base learns from them: links
// that came up, went away or could not be made, peers that lack files, the
// traffic of each peer, and peers black-listed with their links.
#include "Source/Network/BT/Peers/BTPeers.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Peers/BTLinkKind.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

// Ties peer connections to records of the peer base through a BTPeerLink, which hangs on the
// connection as its user data and holds the address the record is found by. Events arrive with a
// connection id: the link gives the address, and mBase is told of the new link, the loss, the
// failure, the miss or the bytes. Records are looked up and used under the base's lock. A link is
// freed only after its address was last read, and connections without one are passed over or
// reported by their remote address.
BTPeers::BTPeers(NetworkSession& links, const IBTPeerDemand& demand)
    : mLinks(links), mDemand(demand), mBase(), mOwnRemoteSession(BTMessage::_DEFAULT_REMOTE_SESSION), mOwnEntry(),
      mClocks(), mRequestPace(), mAllowLoopbackPeers(_false)
{
}

// Fills the entry that SendPeersRequest sends as this client's own and that IsAcceptablePeer
// compares incoming entries with.
void BTPeers::TakeLoginAnswer(const Address& publicaddress, const Address& privateaddress)
{
    mOwnEntry.mPublic = publicaddress;
    mOwnEntry.mPrivate = privateaddress;
    mOwnEntry.mRemoteSession = mOwnRemoteSession;
}

BTPeerLink* BTPeers::GetLink(_dword connection)
{
    return reinterpret_cast<BTPeerLink*>(mLinks.GetConnectionUserData(connection));
}

// The user data owns the link. Setting it to 0 makes a second call harmless, as GetLink then gives
// null and deleting null does nothing.
void BTPeers::FreeLink(_dword connection)
{
    delete GetLink(connection);
    mLinks.SetConnectionUserData(connection, 0);
}

// Links still connecting are no group members yet: every link is looked at.
void BTPeers::FreeLinks()
{
    // FreeLink leaves the connection itself open, so cid is still good for finding the next one.
    for (_dword cid = mLinks.GetFirstConnection(); cid != 0; cid = mLinks.GetNextConnection(cid))
    {
        const _dword kind = mLinks.GetConnectionGroup(cid);
        if (kind == BTLinkKind::_PEER_OUT || kind == BTLinkKind::_PEER_IN)
            FreeLink(cid);
    }
}

void BTPeers::OnOutgoingConnected(_dword connection)
{
    Address remote;
    mLinks.GetRemoteAddress(connection, remote);
    // Puts the standard timeout back, whatever doubled value a retry from OnConnectFailed had set.
    mLinks.SetConnectingTimeout(connection, _PEER_CONNECTING_TIMEOUT);
    Trace::Print(L"[BT] Peer connected %s://%s ID(%d) Latency %d(ms)\r\n", AddressText::SchemeOf(remote),
                 AddressText(remote).Get(), connection, mLinks.GetConnectionLatency(connection));
    mLinks.SetConnectionTimer(connection, _PEER_LINK_TIMER);
    const BTPeerLink* link = GetLink(connection);
    if (link == _null || mBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return;
    ScopedLock lock(mBase.GetLock());
    if (BTPeerRecord* record = mBase.FindPeer(link->mAddress))
        mBase.PeerConnected(connection, *record);
}

// Returns 0 only when the link was closed here. A link that gets no record still stays, without a
// BTPeerLink.
_bool BTPeers::OnIncomingConnected(_dword connection)
{
    if (mBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return _true;
    if (GetPeerLinkNumber() > _MAX_PEER_LINKS)
    {
        mLinks.Close(connection, _false);
        return _false;
    }
    PeerEntry entry = {};
    mLinks.GetRemoteAddress(connection, entry.mPublic);
    entry.mRemoteSession = mLinks.GetRemoteSessionID(connection);
    // Held from the search to PeerConnected, because record points into the base's array.
    ScopedLock lock(mBase.GetLock());
    BTPeerRecord* record = FindIncomingPeer(entry.mPublic);
    if (record == _null)
        record = mBase.AddPeer(entry);
    if (record == _null)
        return _true;
    // The link takes the record's public address, not the remote one: a peer matched by its
    // private address would otherwise not be found by later lookups.
    mLinks.SetConnectionUserData(connection, reinterpret_cast<_dword>(new BTPeerLink(record->GetPublic())));
    mBase.PeerConnected(connection, *record);
    return _true;
}

// Searches one by one, since the records are ordered by public address and the private one must
// match too. The caller holds the base's lock, also for as long as it uses the result.
BTPeerRecord* BTPeers::FindIncomingPeer(const Address& remote)
{
    Array<BTPeerRecord>* records = mBase.GetClientRecords();
    for (_dword i = 0; records != _null && i < records->Number(); i++)
        if ((*records)[i].GetPublic() == remote || (*records)[i].mEntry.mPrivate == remote)
            return &(*records)[i];
    return _null;
}

// A link without a record is reported by its remote address: an outgoing
// one with its remote session, an incoming one without either.
void BTPeers::OnLinkDeleted(_dword connection, _dword kind)
{
    PeerEntry entry = {};
    if (const BTPeerLink* link = GetLink(connection))
        entry.mPublic = link->mAddress;
    else
    {
        mLinks.GetRemoteAddress(connection, entry.mPublic);
        if (kind == BTLinkKind::_PEER_OUT)
            entry.mPrivate = entry.mPublic;
        entry.mRemoteSession = kind == BTLinkKind::_PEER_OUT ? mLinks.GetRemoteSessionID(connection) : 0;
    }
    // Must come before FreeLink, so that the base hears of the loss while the connection still has
    // its link.
    mBase.OnLinkLost(connection, entry);
    FreeLink(connection);
}

// Counts the failure and, if the base allows another try, connects again with twice the waiting
// time: a timeout of 3000 becomes 6000, then 12000.
void BTPeers::OnConnectFailed(_dword connection)
{
    Address remote;
    mLinks.GetRemoteAddress(connection, remote);
    PeerEntry retry = {};
    // The entry is copied into retry and the timeout read before FreeLink, because both come from
    // the failed connection.
    const _bool again = CountConnectFailure(connection, retry);
    const int timeout = mLinks.GetConnectingTimeout(connection);
    FreeLink(connection);
    Trace::Print(L"[BT] Connect to peer failed : %s://%s\r\n", AddressText::SchemeOf(remote),
                 AddressText(remote).Get());
    // GetLastConnectionID names the new attempt only directly after ConnectPeer; a connection made
    // in between would get the timeout instead.
    if (again && ConnectPeer(retry))
        mLinks.SetConnectingTimeout(mLinks.GetLastConnectionID(), 2 * timeout);
}

// The failure counts for the link's peer: 1 with the peer's entry (and the
// failed link's remote session) when it may be tried again.
_bool BTPeers::CountConnectFailure(_dword connection, PeerEntry& entry)
{
    const BTPeerLink* link = GetLink(connection);
    if (link == _null || !mBase.OnConnectFailed(link->mAddress))
        return _false;
    ScopedLock lock(mBase.GetLock());
    const BTPeerRecord* record = mBase.FindPeer(link->mAddress);
    if (record == _null)
        return _false;
    entry = record->mEntry;
    entry.mRemoteSession = mLinks.GetRemoteSessionID(connection);
    return _true;
}

_bool BTPeers::IsSeederLink(_dword connection)
{
    const BTPeerLink* link = GetLink(connection);
    return link != _null && mBase.IsSeeder(link->mAddress);
}

// The link counts its misses in every mode, the peer's record only on a client.
void BTPeers::CountMiss(_dword connection)
{
    BTPeerLink* link = GetLink(connection);
    if (link == _null)
        return;
    link->mMissCount++;
    if (mBase.GetMode() == BTPeerBase::_MODE_CLIENT)
        mBase.CountMiss(link->mAddress);
}

void BTPeers::AddDownload(_dword connection, _dword bytes)
{
    if (const BTPeerLink* link = GetLink(connection))
        mBase.AddDownload(bytes, link->mAddress);
}

void BTPeers::AddUpload(_dword connection, _dword bytes)
{
    if (const BTPeerLink* link = GetLink(connection))
        mBase.AddUpload(bytes, link->mAddress);
}

// The peer's links close with it, so that it sends nothing more.
void BTPeers::BlackList(const Address& address)
{
    mBase.BlackList(address);
    const _dword kinds[] = { BTLinkKind::_PEER_OUT, BTLinkKind::_PEER_IN };
    for (_dword kind : kinds)
        for (_dword cid = mLinks.GetGroupFirstConnection(kind); cid != 0;)
        {
            // Taken before the close, so that the walk does not depend on a connection that is
            // going away.
            const _dword next = mLinks.GetGroupNextConnection(cid);
            const BTPeerLink* link = GetLink(cid);
            // Address, port and type must all match: another peer behind the same IP with a
            // different port keeps its links.
            if (link != _null && link->mAddress.mIP == address.mIP && link->mAddress.mPort == address.mPort &&
                link->mAddress.mType == address.mType)
                mLinks.Close(cid, 1);
            cid = next;
        }
}

}

// What the peer base learns from the link events of a client: peer links
// that came up, went away or could not be made.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Network/BT/Peers/BTPeerLink.h"

namespace Tessik
{

void BTSession::RecordOutgoingPeer(_dword connection)
{
    const BTPeerLink* link = GetPeerLink(connection);
    if (link == _null || mPeerBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return;
    ScopedLock lock(mPeerBase.GetLock());
    if (BTPeerRecord* record = mPeerBase.FindPeer(link->mAddress))
        mPeerBase.PeerConnected(connection, *record);
}

// An incoming link beyond 64 peer links is closed; 1 when it stays. Its
// peer is the record whose public or private address the link comes from,
// or a new one.
_bool BTSession::RecordIncomingPeer(_dword connection)
{
    if (mPeerBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return _true;
    if (GetPeerLinkNumber() > _MAX_PEER_LINKS)
    {
        Close(connection, _false);
        return _false;
    }
    PeerEntry entry = {};
    GetRemoteAddress(connection, entry.mPublic);
    entry.mRemoteSession = GetRemoteSessionID(connection);
    ScopedLock lock(mPeerBase.GetLock());
    BTPeerRecord* record = FindIncomingPeer(entry.mPublic);
    if (record == _null)
        record = mPeerBase.AddPeer(entry);
    if (record == _null)
        return _true;
    SetConnectionUserData(connection, reinterpret_cast<_dword>(new BTPeerLink(record->GetPublic())));
    mPeerBase.PeerConnected(connection, *record);
    return _true;
}

BTPeerRecord* BTSession::FindIncomingPeer(const Address& remote)
{
    Array<BTPeerRecord>* records = mPeerBase.GetClientRecords();
    for (_dword i = 0; records != _null && i < records->Number(); i++)
        if ((*records)[i].GetPublic() == remote || (*records)[i].mEntry.mPrivate == remote)
            return &(*records)[i];
    return _null;
}

void BTSession::ReportPeerLinkLost(_dword connection, _dword kind)
{
    PeerEntry entry = {};
    if (const BTPeerLink* link = GetPeerLink(connection))
        entry.mPublic = link->mAddress;
    else
    {
        GetRemoteAddress(connection, entry.mPublic);
        if (kind == _LINK_PEER_OUT)
            entry.mPrivate = entry.mPublic;
        entry.mRemoteSession = kind == _LINK_PEER_OUT ? GetRemoteSessionID(connection) : 0;
    }
    mPeerBase.OnLinkLost(connection, entry);
}

// The failure counts for the link's peer: 1 with the peer's entry (and the
// failed link's remote session) when it may be tried again.
_bool BTSession::CountPeerConnectFailure(_dword connection, PeerEntry& entry)
{
    const BTPeerLink* link = GetPeerLink(connection);
    if (link == _null || !mPeerBase.OnConnectFailed(link->mAddress))
        return _false;
    ScopedLock lock(mPeerBase.GetLock());
    const BTPeerRecord* record = mPeerBase.FindPeer(link->mAddress);
    if (record == _null)
        return _false;
    entry = record->mEntry;
    entry.mRemoteSession = GetRemoteSessionID(connection);
    return _true;
}

_bool BTSession::IsSeederLink(_dword connection)
{
    const BTPeerLink* link = GetPeerLink(connection);
    return link != _null && mPeerBase.IsSeeder(link->mAddress);
}

}

// The peer exchange of a client: asking its peers, seeders and tracker for
// more peers on a period that grows with its links, and taking the peers and
// seeders of an answer into its peer base. Addresses that no peer of the
// network can have (zero, loopback, multicast, broadcast, port 0, its own)
// are dropped.
#include "Source/Network/BT/Peers/BTPeers.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/Peers/BTLinkKind.h"
#include "Source/Network/BT/Peers/BTPeerAddressCheck.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

const _dword _WANTED_PEERS = 50;

_dword RequestPeriod(_dword links)
{
    return links > 64 ? 600000 : (links > 4 ? 120000 : 10000);
}

}

void BTPeers::SendPeersRequest(_bool force, StringPtr product)
{
    if (mBase.GetMode() != BTPeerBase::_MODE_CLIENT || !KnowsOwnAddress())
        return;
    const _dword now = Clock::GetTickCount();
    if (!force && !mRequestPace.IsDue(now, RequestPeriod(GetPeerLinkNumber())))
        return;
    const _dword wanted = mBase.GetPeerRecordCount() <= (_dword) BTPeerBase::_CLIENT_RECORDS ? _WANTED_PEERS : 0;
    _byte message[BTMessage::_MAX_PIECE_LENGTH];
    const _dword size = BTMessageBuilder::BuildPeersRequest2(message, sizeof(message), mOwnEntry, wanted, product);
    if (size == 0)
        return;
    _dword sent = 0;
    {
        ScopedLock lock(mBase.GetLock());
        if (Array<BTPeerRecord>* records = mBase.GetClientRecords())
            sent += SendToConnected(*records, message, size);
        sent += SendToConnected(mBase.GetSeederRecords(), message, size);
    }
    sent += mLinks.GetGroupConnectionNumber(BTLinkKind::_TRACKER);
    mLinks.SendGroup(BTLinkKind::_TRACKER, 0, message, size);
    if (sent == 0)
        return;
    Trace::Print(L"[P2P] Send P2PPeersRequest(%d) to %d peers\r\n", wanted, sent);
    mRequestPace.MarkSent(now);
}

// Sends to the first link of every connected record; the number sent.
_dword BTPeers::SendToConnected(Array<BTPeerRecord>& records, const void* message, _dword size)
{
    _dword sent = 0;
    for (_dword i = 0; i < records.Number(); i++)
    {
        const BTPeerRecord& record = records[i];
        if (record.mState == BTPeerRecord::_STATE_CONNECTED && record.mLinks.Number() > 0 &&
            mLinks.Send(record.mLinks[0], message, size))
            sent++;
    }
    return sent;
}

void BTPeers::OnPeerExchange(_dword connection, _dword id, const void* data, _dword length)
{
    if (id == BTMessage::_ID_PEERS_RESPONSE)
        OnPeersResponse(connection, data, length);
    else if (id == BTMessage::_ID_PRODUCT_PEERS_REQ)
        OnProductPeersReq(connection, data, length);
    else if (id == BTMessage::_ID_PEERS_REQUEST || id == BTMessage::_ID_PEERS_REQUEST2)
        OnPeersRequest(connection, id, data, length);
}

void BTPeers::OnPeersResponse(_dword connection, const void* data, _dword length)
{
    if (mBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return;
    BTMessageParser::PeerEntries message;
    if (!BTMessageParser::ParsePeerEntries(data, length, message))
        return BTMessage::ReportMalformed(connection, BTMessage::_ID_PEERS_RESPONSE, length);
    const _dword peers = message.mFixed.mFirst;
    _dword refused = 0;
    for (_dword i = 0; i < message.mEntries.Number(); i++)
    {
        PeerEntry entry = message.mEntries[i];
        if (!IsAcceptablePeer(entry))
            refused++;
        else if (i < peers)
            LearnPeer(entry);
        else if (mBase.LearnSeeder(entry))
            Trace::Print(L"[P2P] Got seeder: [%s]\r\n", AddressText(entry.mPublic).Get());
    }
    if (refused > 0)
        Trace::PrintError(L"[P2P] Dropped %d peer entries from cid(%d)\r\n", refused, connection);
    ConnectionManagerStep(mLinks.GetGroupConnectionNumber(BTLinkKind::_PEER_OUT) == 0);
}

// A public address no peer can have refuses the entry; a private one is
// forgotten.
_bool BTPeers::IsAcceptablePeer(PeerEntry& entry)
{
    const PeerEntry& own = mOwnEntry;
    if (BTPeerAddressCheck::Check(entry.mPublic, own.mPublic, mAllowLoopbackPeers) != _null ||
        mBase.IsBlackListed(entry.mPublic))
        return _false;
    const Address none = {};
    if (!(entry.mPrivate == none) &&
        BTPeerAddressCheck::Check(entry.mPrivate, own.mPrivate, mAllowLoopbackPeers) != _null)
        entry.mPrivate = none;
    return _true;
}

// A known peer may learn its private address; an unknown one becomes a
// record while the product holds fewer than 512.
void BTPeers::LearnPeer(const PeerEntry& entry)
{
    ScopedLock lock(mBase.GetLock());
    Array<BTPeerRecord>* records = mBase.GetClientRecords();
    if (records == _null)
        return;
    Array<BTPeerRecord>::Iterator known = records->SearchAscending<PeerAddressOrder>(entry.mPublic);
    if (known.Valid())
    {
        const Address none = {};
        PeerEntry& kept = known->mEntry;
        if ((kept.mPrivate == kept.mPublic && !(entry.mPrivate == entry.mPublic)) ||
            (kept.mPrivate == none && !(entry.mPrivate == none)))
            kept.mPrivate = entry.mPrivate;
        return;
    }
    if (records->Number() >= (_dword) BTPeerBase::_CLIENT_RECORDS || mBase.AddPeer(entry) == _null)
        return;
    Trace::Print(L"[P2P] Got peer: [(%s)(%s)]\r\n", AddressText(entry.mPublic).Get(),
                 AddressText(entry.mPrivate).Get());
}

}

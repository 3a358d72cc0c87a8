// The peer list of the peer-to-peer monitor window: the counts of links,
// peers, seeders, black-listed peers and refused bytes; in the client role a
// row per connected peer record and per connected seeder with its rates,
// totals and the bytes asked of it; and a row per upload-only link.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorRows.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

const double _KIB = 1024.0;
const double _MIB = 1048576.0;

// The bytes asked of the record's links and not yet received, in KiB.
double RequestedKiB(BTSession& session, const BTPeerRecord& record)
{
    double requested = 0.0;
    for (_dword i = 0; i < record.mLinks.Number(); i++)
        if (const BTPeerLink* link = session.GetPeerLink(record.mLinks[i]))
            requested += link->mRequestedBytes;
    return requested / _KIB;
}

// A peer behind this client's own public address, or one reached over a
// link of the local network.
_bool IsLocalPeer(BTSession& session, const BTPeerRecord& record)
{
    if (record.GetPublic().mIP == session.GetPeers().GetOwnEntry().mPublic.mIP)
        return _true;
    for (_dword i = 0; i < record.mLinks.Number(); i++)
        if (session.IsLANLink(record.mLinks[i]))
            return _true;
    return _false;
}

String PeerRow(BTSession& session, const BTPeerRecord& record)
{
    String row;
    row.Format(L"[%s]%s://%s(%s)[%d] %3.2f/%3.2fKB/S [%4.2f/%4.2fMB] (%3.2f)", IsLocalPeer(session, record) ? L"L" : L"P",
        AddressText::SchemeOf(record.GetPublic()), AddressText(record.GetPublic()).Get(),
        AddressText(record.mEntry.mPrivate).Get(), record.mLinks.Number(), record.GetAverageDownRate() / _KIB,
        record.GetAverageUpRate() / _KIB, record.mDownTotal / _MIB, record.mUpTotal / _MIB,
        RequestedKiB(session, record));
    return row;
}

String SeederRow(BTSession& session, const BTPeerRecord& record)
{
    String row;
    row.Format(L"[S]%s://%s[%d] %3.2f KB/S [%4.2f MB] (%3.2f)", AddressText::SchemeOf(record.GetPublic()),
        AddressText(record.GetPublic()).Get(), record.mLinks.Number(), record.GetAverageDownRate() / _KIB,
        record.mDownTotal / _MIB, RequestedKiB(session, record));
    return row;
}

void AddConnectedRows(BTSession& session, const Array<BTPeerRecord>& records,
                      String (*format)(BTSession&, const BTPeerRecord&), Array<BTMonitorRows::Row>& rows)
{
    for (_dword i = 0; i < records.Number(); i++)
        if (records[i].mState == BTPeerRecord::_STATE_CONNECTED)
            BTMonitorRows::Add(rows, format(session, records[i]), _false);
}

}

void BTSession::CollectMonitorPeerRows(BTMonitorRows& rows)
{
    BTPeerBase& base = mPeers.GetBase();
    ScopedLock lock(base.GetLock());
    String head;
    head.Format(L"Connections(%d/%d) Peers(%d/%d) BL(%d) Dropped(%d)", GetGroupConnectionNumber(_LINK_PEER_OUT),
        GetGroupConnectionNumber(_LINK_PEER_IN), base.GetPeerRecordCount(), base.GetSeederRecords().Number(),
        base.GetBlackListNumber(), mDelivery.GetRefusedBytes());
    BTMonitorRows::Add(rows.mPeers, head, _false);
    if (const Array<BTPeerRecord>* records =
            base.GetMode() == BTPeerBase::_MODE_CLIENT ? base.GetClientRecords() : _null)
    {
        AddConnectedRows(*this, *records, PeerRow, rows.mPeers);
        AddConnectedRows(*this, base.GetSeederRecords(), SeederRow, rows.mPeers);
    }
    for (_dword cid = GetGroupFirstConnection(_LINK_PEER_IN); cid != 0; cid = GetGroupNextConnection(cid))
    {
        if (GetPeerLink(cid) != _null)
            continue;
        Address remote = {};
        GetRemoteAddress(cid, remote);
        String row;
        row.Format(L"[U]%s://%s %3.2fKB/S", AddressText::SchemeOf(remote), AddressText(remote).Get(),
            (double) GetAverageSendSpeed(cid));
        BTMonitorRows::Add(rows.mPeers, row, _false);
    }
}

}

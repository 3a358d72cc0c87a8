// The peer base's view of the links: peers being connected, connected and
// lost, failed connects, missing files and the traffic per peer.
#include "Source/Network/BT/Peers/BTPeerBase.h"

#include "Source/Network/BT/Peers/BTIdSet.h"

namespace Tessik
{

// A connected peer keeps its state, so dialing a second link does not make it look unconnected.
void BTPeerBase::MarkConnecting(const PeerEntry& entry)
{
    ScopedLock lock(mLock);
    BTPeerRecord* record = FindPeer(entry.mPublic);
    if (record != _null && record->mState != BTPeerRecord::_STATE_CONNECTED)
        record->mState = BTPeerRecord::_STATE_CONNECTING;
}

_bool BTPeerBase::PeerConnected(_dword connection, BTPeerRecord& record)
{
    ScopedLock lock(mLock);
    // The link is stored before the state test, so a further link of a connected peer is recorded
    // too, although the result is then 0.
    BTIdSet::Insert(record.mLinks, connection);
    if (record.mState == BTPeerRecord::_STATE_CONNECTED)
        return _false;
    record.mState = BTPeerRecord::_STATE_CONNECTED;
    // mCounter counts failed connects before this point and missing files after it, so it must
    // restart here; otherwise three failures would count as misses.
    record.mCounter = 0;
    for (_dword i = 0; i < BTPeerRecord::_SAMPLES; i++)
        record.mDownSamples[i] = record.mUpSamples[i] = 0;
    record.mDownTotal = 0;
    record.mUpTotal = 0;
    return _true;
}

// Walks every product, whatever the mode. Taking the address out of the sent sets lets it be
// handed out again if the peer returns.
void BTPeerBase::OnLinkLost(_dword connection, const PeerEntry& entry)
{
    ScopedLock lock(mLock);
    for (_dword p = 0; p < mBase.Number(); p++)
    {
        Array<BTPeerRecord>& records = mBase[p].mRecords;
        for (_dword i = 0; i < records.Number(); i++)
        {
            const Array<Address>::Iterator sent = records[i].mSent.SearchAscending<SentAddressOrder>(entry.mPublic);
            if (sent.Valid())
                records[i].mSent.Remove(sent.mIndex);
        }
        // The record goes only after the walk over the sent sets, so no index shifts during it.
        const _dword index = IndexOf(records, entry.mPublic);
        if (index != Array<BTPeerRecord>::_INDEX_NONE && ForgetLink(records[index], connection))
            records.Remove(index);
    }
    // A seeder that stayed connected once its links were gone would never be
    // connected again, also when it comes back at its address.
    const _dword seeder = IndexOf(mSeeders, entry.mPublic);
    // The result is not used, since a seeder stays known without links.
    if (seeder != Array<BTPeerRecord>::_INDEX_NONE)
        ForgetLink(mSeeders[seeder], connection);
}

// 1 when the record has no link left: it is idle again.
_bool BTPeerBase::ForgetLink(BTPeerRecord& record, _dword connection)
{
    // An unknown id changes nothing here, but a record without links still becomes idle.
    BTIdSet::Remove(record.mLinks, connection);
    if (record.mLinks.Number() > 0)
        return _false;
    record.mState = BTPeerRecord::_STATE_IDLE;
    record.mCounter = 0;
    return _true;
}

// Example: failures 1 to 3 return 1 and leave the peer idle, so that CollectConnectTargets picks
// it again; the fourth brings mCounter to _MAX_FAILURES and moves the record to the black list.
_bool BTPeerBase::OnConnectFailed(const Address& address)
{
    ScopedLock lock(mLock);
    if (mMode != _MODE_CLIENT)
        return _false;
    BTPeerRecord* record = FindPeer(address);
    if (record == _null)
        return _false;
    if (record->mState != BTPeerRecord::_STATE_CONNECTED)
    {
        record->mCounter++;
        record->mState = BTPeerRecord::_STATE_IDLE;
        if (record->mCounter < _MAX_FAILURES)
            return _true;
    }
    BlackList(address);
    return _false;
}

// Counts only for records of the client's product, not for seeders. ChooseDroppedPeer reads the
// count.
void BTPeerBase::CountMiss(const Address& address)
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    const _dword index = records != _null ? IndexOf(*records, address) : Array<BTPeerRecord>::_INDEX_NONE;
    if (index != Array<BTPeerRecord>::_INDEX_NONE)
        (*records)[index].mCounter++;
}

void BTPeerBase::AddDownload(_dword bytes, const Address& address)
{
    AddTraffic(bytes, address, _true);
}

void BTPeerBase::AddUpload(_dword bytes, const Address& address)
{
    AddTraffic(bytes, address, _false);
}

// Sample 0 is the current second, which ShiftSamples closes; the totals run on until PeerConnected
// clears them. Outside the client mode, or for an unknown address, the bytes are not counted.
void BTPeerBase::AddTraffic(_dword bytes, const Address& address, _bool down)
{
    ScopedLock lock(mLock);
    BTPeerRecord* record = mMode == _MODE_CLIENT ? FindPeer(address) : _null;
    if (record == _null)
        return;
    (down ? record->mDownSamples : record->mUpSamples)[0] += bytes;
    (down ? record->mDownTotal : record->mUpTotal) += bytes;
}

void BTPeerBase::ShiftSamples()
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    for (_dword i = 0; records != _null && i < records->Number(); i++)
        if ((*records)[i].mState == BTPeerRecord::_STATE_CONNECTED)
            (*records)[i].ShiftSamples();
    // Seeders shift in any state, while client records wait until they are connected, when
    // PeerConnected has cleared their samples.
    for (_dword i = 0; i < mSeeders.Number(); i++)
        mSeeders[i].ShiftSamples();
}

}

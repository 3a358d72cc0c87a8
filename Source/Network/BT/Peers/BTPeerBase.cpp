/*
 * Keeps the peer records, seeders and black list of a session in arrays sorted by public address,
 * so that each lookup is a search through IndexOf. The mode, set once at the start for a client,
 * decides which operations take effect: client functions work on the first product, server
 * functions on the seeders and all products. Some methods call others that lock again while they
 * hold mLock, so the lock must let the same thread enter repeatedly. Pointers and references
 * handed out outlive the lock taken inside, so callers hold GetLock() for as long as they use
 * them.
 */
#include "Source/Network/BT/Peers/BTPeerBase.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Peers/BTIdSet.h"

namespace Tessik
{

BTPeerBase::BTPeerBase() : mMode(_MODE_INIT), mSeeders(20, 10), mBlackList(20, 10), mBase(4, 4), mLock()
{
}

// Gives _INDEX_NONE when the address is absent. The search relies on PeerAddressOrder, so a stored
// record's public address must not be changed in place.
_dword BTPeerBase::IndexOf(const Array<BTPeerRecord>& records, const Address& address)
{
    return records.SearchAscending<PeerAddressOrder>(address).mIndex;
}

void BTPeerBase::SetServerMode()
{
    ScopedLock lock(mLock);
    mMode = _MODE_SERVER;
}

void BTPeerBase::SetClientProduct(StringPtr product)
{
    ScopedLock lock(mLock);
    TESSIK_ASSERT( mMode == MODE_INIT );
    if (mMode != _MODE_INIT)
        return;
    // Leaves exactly one product, which GetClientRecords and AddPeer then reach as mBase[0].
    mBase.Clear();
    Product entry;
    entry.mName = product.Text();
    mBase.Append(entry);
    mMode = _MODE_CLIENT;
}

// Takes no lock itself; the caller holds it.
_bool BTPeerBase::IsClient()
{
    TESSIK_ASSERT( mMode == MODE_CLIENT );
    TESSIK_ASSERT( mBase.Number() );
    return mMode == _MODE_CLIENT && mBase.Number() > 0;
}

_bool BTPeerBase::AddSeeder(const Address& address, _dword session)
{
    ScopedLock lock(mLock);
    TESSIK_ASSERT( mMode == MODE_SERVER );
    if (mMode != _MODE_SERVER || IndexOf(mSeeders, address) != Array<BTPeerRecord>::_INDEX_NONE)
        return _false;
    // Only one address is known here, so it serves as both the public and the private one.
    const PeerEntry entry = { address, address, session };
    mSeeders.InsertAscending<PeerAddressOrder>(BTPeerRecord(entry));
    return _true;
}

_bool BTPeerBase::RemoveSeeder(const Address& address)
{
    ScopedLock lock(mLock);
    TESSIK_ASSERT( mMode == MODE_SERVER );
    const _dword index = mMode == _MODE_SERVER ? IndexOf(mSeeders, address) : Array<BTPeerRecord>::_INDEX_NONE;
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
        return _false;
    mSeeders.Remove(index);
    return _true;
}

void BTPeerBase::ClearSeeders()
{
    ScopedLock lock(mLock);
    TESSIK_ASSERT( mMode == MODE_SERVER );
    if (mMode == _MODE_SERVER)
        mSeeders.Clear();
}

_dword BTPeerBase::GetSeeders(PeerListEntry* entries, _dword max)
{
    ScopedLock lock(mLock);
    TESSIK_ASSERT( mMode == MODE_SERVER );
    if (mMode != _MODE_SERVER)
        return 0;
    _dword count = 0;
    for (; count < mSeeders.Number() && count < max; count++)
    {
        entries[count].mAddress = mSeeders[count].GetPublic();
        // The session stored with the seeder is not passed on; each entry gets the default.
        entries[count].mRemoteSession = BTMessage::_DEFAULT_REMOTE_SESSION;
    }
    return count;
}

_bool BTPeerBase::IsSeeder(const Address& address)
{
    ScopedLock lock(mLock);
    return IndexOf(mSeeders, address) != Array<BTPeerRecord>::_INDEX_NONE;
}

// Unlike AddSeeder it has no mode test and keeps the entry's own private address and session. A
// seeder already known stays as it is.
_bool BTPeerBase::LearnSeeder(const PeerEntry& entry)
{
    ScopedLock lock(mLock);
    if (IndexOf(mSeeders, entry.mPublic) != Array<BTPeerRecord>::_INDEX_NONE)
        return _false;
    mSeeders.InsertAscending<PeerAddressOrder>(BTPeerRecord(entry));
    return _true;
}

Array<BTPeerRecord>& BTPeerBase::GetProductRecords(StringPtr product, _bool& added)
{
    ScopedLock lock(mLock);
    added = _false;
    for (_dword p = 0; p < mBase.Number(); p++)
        if (mBase[p].mName.EqualsNoCase(product))
            return mBase[p].mRecords;
    Product entry;
    entry.mName = product.Text();
    // The append may move the products, so references from earlier calls must not be used after
    // it.
    mBase.Append(entry);
    added = _true;
    return mBase[mBase.Number() - 1].mRecords;
}

// Takes no lock. A record that exists keeps its stored entry, and only its time changes; a
// different private address or session in entry is ignored.
BTPeerRecord& BTPeerBase::SeeRecord(Array<BTPeerRecord>& records, const PeerEntry& entry, _dword now)
{
    _dword index = IndexOf(records, entry.mPublic);
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
        index = records.InsertAscending<PeerAddressOrder>(BTPeerRecord(entry));
    records[index].mLastSeen = now;
    return records[index];
}

void BTPeerBase::ExpireRecords(_dword now, _dword lifetime)
{
    ScopedLock lock(mLock);
    if (mMode != _MODE_SERVER)
        return;
    for (_dword p = 0; p < mBase.Number(); p++)
    {
        Array<BTPeerRecord>& records = mBase[p].mRecords;
        // Runs backwards, since a removal shifts the records behind it. Example: with now 1000 and
        // lifetime 60, a record seen at 940 stays and one seen at 939 goes. A product left without
        // records stays in mBase, and seeders do not expire here.
        for (_dword i = records.Number(); i > 0; i--)
            if (now - records[i - 1].mLastSeen > lifetime)
                records.Remove(i - 1);
    }
}

// Takes no lock itself. Outside the client mode it gives null, which makes the client functions
// built on it do nothing.
Array<BTPeerRecord>* BTPeerBase::GetClientRecords()
{
    return mMode == _MODE_CLIENT && mBase.Number() > 0 ? &mBase[0].mRecords : _null;
}

// In server mode only the seeders are searched, as there are no client records.
BTPeerRecord* BTPeerBase::FindPeer(const Address& address)
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    const _dword index = records != _null ? IndexOf(*records, address) : Array<BTPeerRecord>::_INDEX_NONE;
    if (index != Array<BTPeerRecord>::_INDEX_NONE)
        return &(*records)[index];
    const _dword seeder = IndexOf(mSeeders, address);
    return seeder != Array<BTPeerRecord>::_INDEX_NONE ? &mSeeders[seeder] : _null;
}

BTPeerRecord* BTPeerBase::AddPeer(const PeerEntry& entry)
{
    ScopedLock lock(mLock);
    if (!IsClient())
        return _null;
    Array<BTPeerRecord>& records = mBase[0].mRecords;
    _dword index = IndexOf(records, entry.mPublic);
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
        index = records.InsertAscending<PeerAddressOrder>(BTPeerRecord(entry));
    // The pointer goes stale with the next insertion or removal, because either can shift the
    // records.
    return &records[index];
}

_bool BTPeerBase::RemovePeer(const Address& address)
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    const _dword index = records != _null ? IndexOf(*records, address) : Array<BTPeerRecord>::_INDEX_NONE;
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
        return _false;
    records->Remove(index);
    return _true;
}

_dword BTPeerBase::GetPeerRecordCount()
{
    ScopedLock lock(mLock);
    const Array<BTPeerRecord>* records = GetClientRecords();
    return records != _null ? records->Number() : 0;
}

// AddPeer and LearnSeeder do not look at this list, so a caller that wants a listed peer kept out
// asks here first.
_bool BTPeerBase::IsBlackListed(const Address& address)
{
    ScopedLock lock(mLock);
    return IndexOf(mBlackList, address) != Array<BTPeerRecord>::_INDEX_NONE;
}

// Needs a known record: an address found neither in the product nor among the seeders is not
// listed.
void BTPeerBase::BlackList(const Address& address)
{
    ScopedLock lock(mLock);
    Array<BTPeerRecord>* records = GetClientRecords();
    _dword index = records != _null ? IndexOf(*records, address) : Array<BTPeerRecord>::_INDEX_NONE;
    Array<BTPeerRecord>* from = records;
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
    {
        // Without client records the index is always _INDEX_NONE, so from is set here and is not
        // null at the removal.
        from = &mSeeders;
        index = IndexOf(mSeeders, address);
    }
    if (index == Array<BTPeerRecord>::_INDEX_NONE)
        return;
    // The record is copied before it is removed, while index still names it. If the address is
    // listed already, the older listed record stays and this one is just removed.
    if (IndexOf(mBlackList, address) == Array<BTPeerRecord>::_INDEX_NONE)
        mBlackList.InsertAscending<PeerAddressOrder>((*from)[index]);
    from->Remove(index);
}

// The listed records are discarded, not moved back; a peer must be learned again to be used.
void BTPeerBase::ClearBlackList()
{
    ScopedLock lock(mLock);
    mBlackList.Clear();
}

}

/*
 * Keeps the seeders in an array sorted by a key made from the address, so that adding, removing
 * and testing all use the same search. Each change goes to the own array first and then to the
 * mirrored peer base, but only if that base is serving at that moment.
 */
#include "Source/Network/BT/TrackerRole/SeederList.h"

#include "Source/Network/BT/Peers/AddressKey.h"
#include "Source/Network/BT/Peers/BTPeerBase.h"

namespace Tessik
{

_bool SeederList::Add(const Address& address, _dword session)
{
    const _qword key = AddressKey(address);
    // A known address leaves both lists untouched, so the session id of the first Add stays.
    if (mSeeders.SearchAscending(key).Valid())
        return _false;
    const PeerEntry entry = { address, address, session };
    mSeeders.InsertAscending(Seeder(key, entry));
    if (BTPeerBase* base = ServingMirror())
        base->AddSeeder(address, session);
    return _true;
}

_bool SeederList::Remove(const Address& address)
{
    Array<Seeder>::Iterator found = mSeeders.SearchAscending(AddressKey(address));
    if (!found.Valid())
        return _false;
    mSeeders.Remove(found.mIndex);
    if (BTPeerBase* base = ServingMirror())
        base->RemoveSeeder(address);
    return _true;
}

void SeederList::Clear()
{
    mSeeders.Clear();
    if (BTPeerBase* base = ServingMirror())
        base->ClearSeeders();
}

BTPeerBase* SeederList::ServingMirror() const
{
    // The mode is read anew at each change; callers must expect null.
    return mMirror != _null && mMirror->GetMode() == BTPeerBase::_MODE_SERVER ? mMirror : _null;
}

_bool SeederList::IsSeeder(const Address& address) const
{
    return mSeeders.SearchAscending(AddressKey(address)).Valid();
}

_dword SeederList::Number() const
{
    return mSeeders.Number();
}

_dword SeederList::Get(PeerListEntry* entries, _dword max) const
{
    _dword count = 0;
    // Bounded by both limits: with 3 seeders and a max of 64 it fills 3 entries, and with a max of
    // 0 it never touches entries.
    for (; count < max && count < mSeeders.Number(); count++)
    {
        entries[count].mAddress = mSeeders[count].mObject2.mPublic;
        entries[count].mRemoteSession = BTMessage::_DEFAULT_REMOTE_SESSION;
    }
    return count;
}

}

/*
 * Keeps a failure count for each suspected peer address. CountFailure raises the counts or names a
 * sole sender as offender, and CountSuccess deletes the entries of a good file's senders. An
 * address has at most one entry, because Suspect searches before it appends.
 */
#include "Source/Network/BT/Peers/BTBadDataCount.h"

namespace Tessik
{

namespace
{

_bool SameAddress(const Address& a, const Address& b)
{
    return a.mIP == b.mIP && a.mType == b.mType && a.mPort == b.mPort;
}

}

BTBadDataCount::BTBadDataCount() : mEntries(4, 4)
{
}

_dword BTBadDataCount::IndexOf(const Address& address) const
{
    for (_dword i = 0; i < mEntries.Number(); i++)
        if (SameAddress(mEntries[i].mAddress, address))
            return i;
    return Array<Entry>::_INDEX_NONE;
}

void BTBadDataCount::Suspect(const Address& address)
{
    const _dword index = IndexOf(address);
    if (index != Array<Entry>::_INDEX_NONE)
    {
        mEntries[index].mFailures++;
        return;
    }
    const Entry entry = { address, 1 };
    mEntries.Append(entry);
}

void BTBadDataCount::CountFailure(const Array<Address>& peers, Array<Address>& offenders)
{
    // If two peers share a failed file, both stand at 1. If the first then fails alone, it becomes
    // an offender and loses its entry, while the second stays at 1. An empty list changes nothing.
    if (peers.Number() == 1)
    {
        offenders.Append(peers[0]);
        const _dword index = IndexOf(peers[0]);
        if (index != Array<Entry>::_INDEX_NONE)
            mEntries.Remove(index);
        return;
    }
    for (_dword i = 0; i < peers.Number(); i++)
        Suspect(peers[i]);
}

void BTBadDataCount::CountSuccess(const Array<Address>& peers)
{
    for (_dword i = 0; i < peers.Number(); i++)
    {
        const _dword index = IndexOf(peers[i]);
        if (index != Array<Entry>::_INDEX_NONE)
            mEntries.Remove(index);
    }
}

_dword BTBadDataCount::GetFailures(const Address& address) const
{
    const _dword index = IndexOf(address);
    return index != Array<Entry>::_INDEX_NONE ? mEntries[index].mFailures : 0;
}

}

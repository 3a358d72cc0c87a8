/*
 * Keeps one failure count per peer address, held only while the peer is under suspicion.
 * CountFailure adds or raises entries and moves a peer that reaches the limit to the offenders;
 * CountSuccess removes entries, so a peer without one has zero failures.
 */
#include "Network/BT/BTBadDataCount.h"

namespace Tessik
{

namespace
{

// The port and type count too: two peers behind one IP are told apart.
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

void BTBadDataCount::CountFailure(const Array<Address>& peers, Array<Address>& offenders)
{
    for (_dword i = 0; i < peers.Number(); i++)
    {
        _dword index = IndexOf(peers[i]);
        if (index == Array<Entry>::_INDEX_NONE)
        {
            const Entry entry = { peers[i], 0 };
            mEntries.Append(entry);
            index = mEntries.Number() - 1;
        }
        // With the limit of 2, the first failure raises 0 to 1 and stops here; the second makes 2,
        // reports the peer and drops its entry. An address listed twice in peers is counted twice.
        if (++mEntries[index].mFailures < _BLACK_LIST_FAILURES)
            continue;
        offenders.Append(peers[i]);
        mEntries.Remove(index);
    }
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

/*
 * Picks the tracker to connect to once no entry is left unmeasured, and looks entries up by
 * address.
 */
#include "Source/Network/BT/Downloader/BTTrackerChoice.h"

namespace Tessik
{

namespace
{

// TCP at 300 ms counts as 2300, so it loses to UDP at 2200 and beats UDP at 2400.
int Cost(const BTTrackerEntry& entry)
{
    return entry.mLatency + (entry.mAddress.mType == Address::_TYPE_TCP ? (int) BTTrackerEntry::_TCP_PENALTY : 0);
}

}

_dword BTTrackerChoice::Choose(const Array<BTTrackerEntry>& entries, _dword& index)
{
    for (_dword i = 0; i < entries.Number(); i++)
        if (entries[i].mLatency == BTTrackerEntry::_UNMEASURED)
            return _WAIT;
    _bool found = _false;
    for (_dword i = 0; i < entries.Number(); i++)
    {
        // The raw latency is tested, without the penalty: TCP at 3500 ms costs 5500 yet stays
        // eligible.
        if (entries[i].mLatency >= BTTrackerEntry::_FAILED)
            continue;
        // The found test comes first because index means nothing until an entry is taken.
        if (!found || Cost(entries[i]) < Cost(entries[index]))
            index = i;
        found = _true;
    }
    return found ? _CHOSEN : _NONE;
}

_dword BTTrackerChoice::Find(const Array<BTTrackerEntry>& entries, const Address& address)
{
    for (_dword i = 0; i < entries.Number(); i++)
    {
        const Address& known = entries[i].mAddress;
        if (known.mIP == address.mIP && known.mType == address.mType && known.mPort == address.mPort)
            return i;
    }
    return Array<BTTrackerEntry>::_INDEX_NONE;
}

}

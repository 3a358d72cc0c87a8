// Tessik::BTTrackerChoice: the file servers (trackers) a BT downloader knows,
// each with the latency its last connect attempt measured, and which of them
// to connect to. TCP trackers pay 2000 ms in the comparison, so that one over
// reliable UDP is preferred unless it is much slower.
#pragma once

#include "Common/Array.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

struct BTTrackerEntry
{
    enum
    {
        _UNMEASURED = -1,
        _FAILED = 5000,
        _TCP_PENALTY = 2000,
    };

    Address mAddress;
    int mLatency;  // ms, _UNMEASURED or _FAILED
};

namespace BTTrackerChoice
{

enum
{
    _WAIT = 0,    // some tracker is not measured yet
    _CHOSEN = 1,  // index names the tracker to connect to
    _NONE = 2,    // no tracker, or every one failed
};

// Chooses among the entries that answered: the smallest latency (+2000 ms
// over TCP), the earlier entry on ties. A failed tracker is never chosen,
// however the others compare with it.
_dword Choose(const Array<BTTrackerEntry>& entries, _dword& index);
// The index of the entry with address (type and port included), or
// Array::_INDEX_NONE.
_dword Find(const Array<BTTrackerEntry>& entries, const Address& address);

}

}

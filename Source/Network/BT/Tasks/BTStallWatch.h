// Tessik::BTStallWatch: since when a running download has had links that
// hold its file without taking a byte, so that one that stays stuck is named
// once in the trace. Kept in the task; the task manager's one-second step
// moves it on.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BTStallWatch
{
public:
    BTStallWatch() : mReceived(0), mQuietSince(0), mWatching(_false), mReported(_false) {}

    // One look at now (engine-clock milliseconds, never earlier than the
    // last look): received is the download's byte count, sourced whether
    // links hold its file. 1 at the first look that finds the download
    // quiet with sources for limit ms; a byte, or a look without sources,
    // starts the wait again.
    _bool Step(_dword received, _bool sourced, _dword now, _dword limit);
    // The milliseconds the download has been quiet with sources, up to now.
    _dword GetQuietMs(_dword now) const { return mWatching ? now - mQuietSince : 0; }

private:
    _dword mReceived;
    _dword mQuietSince;
    _bool mWatching;
    _bool mReported;
};

}

/*
 * Step restarts the quiet time on changed bytes or missing sources, and reports once per quiet
 * spell.
 */
#include "Source/Network/BT/Tasks/BTStallWatch.h"

namespace Tessik
{

_bool BTStallWatch::Step(_dword received, _bool sourced, _dword now, _dword limit)
{
    if (!sourced || !mWatching || received != mReceived)
    {
        mReceived = received;
        mQuietSince = now;
        mWatching = sourced;
        mReported = _false;
        return _false;
    }
    // Quiet since 1000 with limit 5000 first reports at 6000.
    if (mReported || now - mQuietSince < limit)
        return _false;
    mReported = _true;
    return _true;
}

}

/*
 * Decides when periodic steps are due. Each Take call compares the caller's time with a stored
 * clock and restarts that clock only when it answers 1, so asking counts as running the step.
 */
#include "Source/Network/BT/Peers/BTConnectionClocks.h"

namespace Tessik
{

namespace
{

const _dword _SAMPLE_PERIOD = 999;
const _dword _REQUESTS_PERIOD = 9999;
const _dword _MISSES_PERIOD = 299999;
const _dword _DROP_PERIOD = 180000;
const _dword _BLACK_LIST_PERIOD = 300000;
const _dword _EXPIRE_PERIOD = 1800 * 1000;

}

BTConnectionClocks::BTConnectionClocks()
    : mSamples(0), mRequests(0), mMisses(0), mConnect(0), mDrop(0), mExpire(0)
{
}

_bool BTConnectionClocks::TakeAfter(_dword& clock, _dword now, _dword period)
{
    // Unsigned subtraction survives the wrap of the millisecond counter: from 0xFFFFFF00 to 0x400
    // is 1280 ms. The period itself is not enough, so 999 means due from 1000 ms on.
    if (now - clock <= period)
        return _false;
    clock = now;
    return _true;
}

_bool BTConnectionClocks::TakeSampleStep(_dword now)
{
    return TakeAfter(mSamples, now, _SAMPLE_PERIOD);
}

_bool BTConnectionClocks::TakeRequestsForget(_dword now)
{
    return TakeAfter(mRequests, now, _REQUESTS_PERIOD);
}

_bool BTConnectionClocks::TakeMissesForget(_dword now)
{
    return TakeAfter(mMisses, now, _MISSES_PERIOD);
}

_bool BTConnectionClocks::TakeConnectPass(_dword now, _dword period, _bool force)
{
    if (!force && now - mConnect < period)
        return _false;
    mConnect = now;
    return _true;
}

_bool BTConnectionClocks::TakeDropPass(_dword now)
{
    return TakeAfter(mDrop, now, _DROP_PERIOD);
}

_bool BTConnectionClocks::TakeBlackListClear(_dword now)
{
    // Shares mExpire with TakeRecordExpiry, so either step restarts the wait of both.
    return TakeAfter(mExpire, now, _BLACK_LIST_PERIOD);
}

_bool BTConnectionClocks::TakeRecordExpiry(_dword now)
{
    return TakeAfter(mExpire, now, _EXPIRE_PERIOD);
}

}

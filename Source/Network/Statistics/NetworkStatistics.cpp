/*
 * Keeps five arrays of equal length in which element 0 is the newest entry. Counting adds to
 * element 0 of the packet and byte arrays, and Advance moves those four on by time, while the
 * latency array moves with each sample. mCount is above 0 only when all five arrays exist, so the
 * methods test it before touching them.
 */
#include "Source/Network/Statistics/NetworkStatistics.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"

namespace Tessik
{

NetworkStatistics::NetworkStatistics() : mInterval(0), mCount(0), mHistories(), mLastShift(0)
{
}

NetworkStatistics::~NetworkStatistics()
{
    Free();
}

void NetworkStatistics::Free()
{
    for (_dword*& history : mHistories)
    {
        Memory::Free(history);
        // Free runs from both Initialize and the destructor; the null keeps a block from being
        // released twice.
        history = _null;
    }
    mCount = 0;
}

void NetworkStatistics::Initialize(_dword interval, _dword count)
{
    Free();
    mInterval = interval;
    mLastShift = Clock::GetTickCount();
    if (count == 0)
        return;
    for (_dword*& history : mHistories)
    {
        history = static_cast<_dword*>(Memory::Allocate(count * sizeof(_dword)));
        if (history == _null)
        {
            // One failed allocation drops the arrays already made, so the object ends up with no
            // history rather than a part of it.
            Free();
            return;
        }
    }
    // Set before Reset, which does nothing while the count is 0.
    mCount = count;
    Reset();
}

void NetworkStatistics::Reset()
{
    if (mCount == 0)
        return;
    for (_dword* history : mHistories)
        Memory::MemSet(history, 0, mCount * sizeof(_dword));
}

_dword NetworkStatistics::Sum(_dword history, _dword seconds) const
{
    if (mCount == 0 || mInterval == 0)
        return 0;
    // The product is formed in 64 bits so a large seconds cannot overflow. With an interval of 500
    // ms, 3 seconds give 3000 / 500 = 6 buckets.
    const _qword whole = (_qword) seconds * 1000 / mInterval;
    const _dword buckets = whole < mCount ? (_dword) whole : mCount;
    _dword sum = 0;
    for (_dword i = 0; i < buckets; i++)
        sum += mHistories[history][i];
    return sum;
}

void NetworkStatistics::Copy(_dword history, _dword* destination, _dword number) const
{
    // Elements of destination past the copied ones are left as they were.
    const _dword copied = number < mCount ? number : mCount;
    for (_dword i = 0; i < copied; i++)
        destination[i] = mHistories[history][i];
}

void NetworkStatistics::Shift(_dword history)
{
    _dword* buckets = mHistories[history];
    // Runs from the end so that no value is overwritten before it is moved. Callers check mCount
    // first, as mCount - 1 would wrap at 0.
    for (_dword i = mCount - 1; i > 0; i--)
        buckets[i] = buckets[i - 1];
    buckets[0] = 0;
}

void NetworkStatistics::Advance(_dword now)
{
    // The unsigned difference stays right when the tick count wraps past its maximum.
    if (mCount == 0 || now - mLastShift < mInterval)
        return;
    for (_dword history = _PACKETS_SENT; history <= _BYTES_RECEIVED; history++)
        Shift(history);
    mLastShift = now;
}

void NetworkStatistics::CountSent(_dword bytes)
{
    if (mCount == 0)
        return;
    mHistories[_PACKETS_SENT][0]++;
    mHistories[_BYTES_SENT][0] += bytes;
}

void NetworkStatistics::CountReceived(_dword bytes)
{
    if (mCount == 0)
        return;
    mHistories[_PACKETS_RECEIVED][0]++;
    mHistories[_BYTES_RECEIVED][0] += bytes;
}

void NetworkStatistics::AddLatency(_dword latency)
{
    if (mCount == 0)
        return;
    Shift(_LATENCIES);
    mHistories[_LATENCIES][0] = latency;
}

}

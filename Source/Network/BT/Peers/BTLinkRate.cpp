/*
 * Turns the arrival times of accepted pieces into a smoothed rate, from which the other two
 * methods derive how much to ask for and how long a delivery takes. OnAccepted feeds the rate, and
 * both readers take a rate of 0 as not measured.
 */
#include "Source/Network/BT/Peers/BTLinkRate.h"

namespace Tessik
{

// The first piece opens a window; its bytes came over a span not seen. A
// closed window's sample is averaged into the rate.
void BTLinkRate::OnAccepted(_dword bytes, _dword now, _bool outstanding)
{
    if (!mMeasuring)
    {
        mMeasuring = _true;
        mWindowStart = now;
        mWindowBytes = 0;
    }
    else
    {
        // The span is at least 100 ms when it divides. Example: 50000 bytes in 125 ms give a
        // sample of 400000; with an old rate of 200000 the new one is 300000.
        mWindowBytes += bytes;
        const _dword elapsed = now - mWindowStart;
        if (elapsed >= _WINDOW_MS)
        {
            const _dword sample = (_dword) ((unsigned long long) mWindowBytes * 1000 / elapsed);
            mBytesPerSecond = mBytesPerSecond == 0 ? sample : (_dword) (((unsigned long long) mBytesPerSecond + sample) / 2);
            mWindowStart = now;
            mWindowBytes = 0;
        }
    }
    // The rate outlives the window; bytes of an unfinished window are dropped.
    if (!outstanding)
        mMeasuring = _false;
}

_dword BTLinkRate::GetAskLimit() const
{
    if (mBytesPerSecond == 0)
        return _MAX_ASK;
    const unsigned long long ask = (unsigned long long) mBytesPerSecond * _HORIZON_MS / 1000;
    // 300000 bytes per second allow 75000 bytes; the lower bound holds below 65536 bytes per
    // second, the upper above 1048576.
    return ask < _MIN_ASK ? (_dword) _MIN_ASK : ask > _MAX_ASK ? (_dword) _MAX_ASK : (_dword) ask;
}

_dword BTLinkRate::ExpectedMs(_dword bytes) const
{
    if (mBytesPerSecond == 0)
        return _UNKNOWN;
    const unsigned long long ms = (unsigned long long) bytes * 1000 / mBytesPerSecond;
    // The cap keeps a very long time distinct from _UNKNOWN.
    return ms >= _UNKNOWN ? (_dword) (_UNKNOWN - 1) : (_dword) ms;
}

}

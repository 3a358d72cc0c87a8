// Tessik::BTLinkRate: how fast one peer link delivers the pieces it was
// asked for, measured over short windows while it has requests outstanding,
// and what it may be asked for at once: as much as it delivers within a
// short horizon, so that a slow link never holds much of a file that faster
// links would then wait for. A link not measured yet is asked for the full
// window. Kept in the link's record; used under the chunk lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct BTLinkRate
{
    enum
    {
        // The shortest span a rate sample is taken over.
        _WINDOW_MS = 100,
        // A measured link is asked for what it delivers in this time.
        _HORIZON_MS = 250,
        _MIN_ASK = 0x4000,
        _MAX_ASK = 0x40000,
        _UNKNOWN = 0xFFFFFFFF,
    };

    // Bytes per second; 0 while not measured.
    _dword mBytesPerSecond;
    _bool mMeasuring;
    _dword mWindowStart;
    _dword mWindowBytes;

    BTLinkRate() : mBytesPerSecond(0), mMeasuring(_false), mWindowStart(0), mWindowBytes(0) {}

    // bytes of an accepted piece arrived at now; outstanding tells whether
    // the link still owes more (a link that owes nothing stops its window,
    // so that waiting for requests never counts as slowness).
    void OnAccepted(_dword bytes, _dword now, _bool outstanding);
    // The link owes nothing any more without a last piece (its requests were
    // given up): its window stops as after one.
    void OnNothingOwed() { mMeasuring = _false; }
    // The bytes the link may have outstanding, and the longest chunk it is
    // asked for: what it delivers within the horizon, between 16 KiB and
    // 256 KiB; 256 KiB while not measured.
    _dword GetAskLimit() const;
    // Milliseconds the link needs for bytes at its rate; _UNKNOWN while not
    // measured.
    _dword ExpectedMs(_dword bytes) const;
};

}

// Tessik::Clock: the engine's millisecond clock. Every short wait and timer of
// the engine reads time here, so that tests can move time forward instead of
// waiting for it.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Clock
{
public:
    // Milliseconds of the multimedia timer plus the test offset; wraps around
    // after 2^32 ms like the timer itself. Frozen: the tick at the freeze plus
    // the test offset. Thread-safe.
    static _dword GetTickCount();

    // Milliseconds of the high-resolution performance counter plus the test
    // offset, with fractions: for bounds of a few milliseconds. Frozen: the
    // counter at the freeze plus the test offset. Thread-safe.
    static double GetPreciseMilliseconds();

    // Milliseconds of the multimedia timer, never frozen nor moved: only for
    // bounds on how long a thread waits for another thread, which must end
    // however the engine clock stands. Thread-safe.
    static _dword GetRealTickCount();

    // Test hook: stops both clocks where they stand, so that from now on they
    // move only by AdvanceTestClock. Call once, before any other thread reads
    // the clock; there is no way back. Production code never calls it.
    static void FreezeTestClock();

    // Test hook: moves the engine clock forward by milliseconds for every
    // reader at once. Production code never calls it. Thread-safe.
    static void AdvanceTestClock(_dword milliseconds);
};

}

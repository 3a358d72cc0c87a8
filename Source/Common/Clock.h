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
    // after 2^32 ms like the timer itself. Thread-safe.
    static _dword GetTickCount();

    // Milliseconds of the high-resolution performance counter plus the test
    // offset, with fractions: for bounds of a few milliseconds. Thread-safe.
    static double GetPreciseMilliseconds();

    // Test hook: moves the engine clock forward by milliseconds for every
    // reader at once. Production code never calls it. Thread-safe.
    static void AdvanceTestClock(_dword milliseconds);
};

}

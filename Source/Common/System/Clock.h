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

    // Seconds of the calendar clock (UTC since 1970, low 32 bits) plus the
    // whole seconds of the test offset, less what SetBackTestCalendar took
    // away. Frozen: the calendar at the freeze plus the same. Thread-safe.
    static _dword GetCalendarSeconds();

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

    // Test hook: sets the calendar clock back by seconds for every reader at
    // once, as a user who changes the system time does; the millisecond
    // clocks do not move. Production code never calls it. Thread-safe.
    static void SetBackTestCalendar(_dword seconds);
};

}

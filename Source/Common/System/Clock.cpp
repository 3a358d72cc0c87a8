/*
 * Computes each engine clock as a base plus test offsets shared by all threads. The base is the
 * live system clock or, after FreezeTestClock, the value saved at the freeze. The real tick count
 * bypasses both.
 */
#include "Source/Common/System/Clock.h"

#include <windows.h>
#include <mmsystem.h>
#include <time.h>

namespace Tessik
{

namespace
{

// Milliseconds added by tests; 0 in production.
volatile LONG sTestOffset = 0;

// Seconds that tests took from the calendar; 0 in production.
volatile LONG sCalendarSetBack = 0;

// Where the clocks stood when a test froze them; all unused in production.
volatile LONG sFrozen = 0;
_dword sFrozenTick = 0;
double sFrozenPrecise = 0.0;
_dword sFrozenCalendar = 0;

double CounterMilliseconds()
{
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return (double) counter.QuadPart * 1000.0 / (double) frequency.QuadPart;
}

}

_dword Clock::GetTickCount()
{
    const _dword base = sFrozen != 0 ? sFrozenTick : (_dword) ::timeGetTime();
    return base + (_dword) sTestOffset;
}

double Clock::GetPreciseMilliseconds()
{
    const double base = sFrozen != 0 ? sFrozenPrecise : CounterMilliseconds();
    // The cast through _dword keeps offsets of 2^31 and more positive, although the stored LONG is
    // then negative.
    return base + (double) (_dword) sTestOffset;
}

_dword Clock::GetCalendarSeconds()
{
    const _dword base = sFrozen != 0 ? sFrozenCalendar : (_dword) ::time(_null);
    // Only whole seconds of the offset count: base 1000, offset 2500 ms and 10 seconds set back
    // give 1000 + 2 - 10 = 992.
    return base + (_dword) sTestOffset / 1000 - (_dword) sCalendarSetBack;
}

_dword Clock::GetRealTickCount()
{
    return (_dword) ::timeGetTime();
}

void Clock::FreezeTestClock()
{
    if (sFrozen != 0)
        return;
    // The values are saved before the flag is raised, so a reader that sees the flag finds them
    // filled in.
    sFrozenTick = (_dword) ::timeGetTime();
    sFrozenPrecise = CounterMilliseconds();
    sFrozenCalendar = (_dword) ::time(_null);
    ::InterlockedExchange(&sFrozen, 1);
}

void Clock::AdvanceTestClock(_dword milliseconds)
{
    ::InterlockedExchangeAdd(&sTestOffset, (LONG) milliseconds);
}

void Clock::SetBackTestCalendar(_dword seconds)
{
    ::InterlockedExchangeAdd(&sCalendarSetBack, (LONG) seconds);
}

}

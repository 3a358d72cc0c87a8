/*
 * The engine's two clocks, one in whole milliseconds and one with fractions, are each a base plus
 * the same test offset. The base is the live timer until a test freezes it; the real tick count
 * bypasses both.
 */
#include "Common/Clock.h"

#include <windows.h>
#include <mmsystem.h>

namespace Tessik
{

namespace
{

// Milliseconds added by tests; 0 in production.
volatile LONG sTestOffset = 0;

// Where the clocks stood when a test froze them; both unused in production.
volatile LONG sFrozen = 0;
_dword sFrozenTick = 0;
double sFrozenPrecise = 0.0;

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
    // Unsigned addition wraps: base 0xFFFFFFF0 plus offset 0x20 gives 0x10.
    return base + (_dword) sTestOffset;
}

double Clock::GetPreciseMilliseconds()
{
    const double base = sFrozen != 0 ? sFrozenPrecise : CounterMilliseconds();
    // Through _dword first, so that an offset of 2^31 ms or more is not added as a negative
    // number.
    return base + (double) (_dword) sTestOffset;
}

_dword Clock::GetRealTickCount()
{
    return (_dword) ::timeGetTime();
}

void Clock::FreezeTestClock()
{
    if (sFrozen != 0)
        return;
    // Both values are stored before the flag is set, since readers use them as soon as they see
    // it.
    sFrozenTick = (_dword) ::timeGetTime();
    sFrozenPrecise = CounterMilliseconds();
    ::InterlockedExchange(&sFrozen, 1);
}

void Clock::AdvanceTestClock(_dword milliseconds)
{
    ::InterlockedExchangeAdd(&sTestOffset, (LONG) milliseconds);
}

}

#include "Common/Clock.h"

#include <windows.h>
#include <mmsystem.h>

namespace Tessik
{

namespace
{

// Milliseconds added by tests; 0 in production.
volatile LONG sTestOffset = 0;

}

_dword Clock::GetTickCount()
{
    return (_dword) ::timeGetTime() + (_dword) sTestOffset;
}

double Clock::GetPreciseMilliseconds()
{
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return (double) counter.QuadPart * 1000.0 / (double) frequency.QuadPart + (double) (_dword) sTestOffset;
}

void Clock::AdvanceTestClock(_dword milliseconds)
{
    ::InterlockedExchangeAdd(&sTestOffset, (LONG) milliseconds);
}

}

// Wall-clock seconds for the benchmark programs, from the performance counter.
#pragma once

#include <windows.h>

namespace Bench
{

// Seconds since an arbitrary fixed start, at the counter's resolution.
inline double Seconds()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return (double) now.QuadPart / (double) frequency.QuadPart;
}

}

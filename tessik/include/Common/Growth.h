// The growth rule of the engine's growable blocks (Array, Queue), which keep
// the counters initial size, allocated, initial grow and grow as their first
// four fields (separate fields, so that records embedding them keep a standard
// layout). The first block holds the initial size; each later one adds the
// grow step, which then doubles. With the defaults (20, 10) the capacities run
// 20, 30, 50, 90, 170, ...
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Growth
{
public:
    // Advances allocated and grow to the next block for number elements in use.
    // The result always has room for one more element, even after a zero size or
    // step was given.
    static void Advance(_dword& allocated, _dword& grow, _dword initialsize, _dword initialgrow, _dword number)
    {
        if (allocated == 0)
        {
            allocated = initialsize;
            grow = initialgrow;
        }
        else
        {
            allocated += grow;
            grow *= 2;
        }
        if (allocated <= number)
            allocated = number + 1;
    }

    // Back to "nothing allocated": the next block has the initial size again.
    static void Restart(_dword& allocated, _dword& grow, _dword initialgrow)
    {
        allocated = 0;
        grow = initialgrow;
    }
};

}

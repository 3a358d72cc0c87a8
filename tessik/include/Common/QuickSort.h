// Tessik::QuickSort: sorts an array in place with a quicksort that takes the
// middle element as its pivot. The order of equal elements is not kept.
#pragma once

#include "Common/Array.h"

namespace Tessik
{

template <typename T, typename Before>
void QuickSortRange(Array<T>& array, int low, int high, Before before)
{
    while (low < high)
    {
        const T pivot = array[(_dword) (low + (high - low) / 2)];
        int i = low, j = high;
        while (i <= j)
        {
            while (before(array[(_dword) i], pivot))
                i++;
            while (before(pivot, array[(_dword) j]))
                j--;
            if (i <= j)
            {
                const T swapped = array[(_dword) i];
                array[(_dword) i++] = array[(_dword) j];
                array[(_dword) j--] = swapped;
            }
        }
        // Recurse into the smaller side, loop on the larger: the stack stays shallow.
        if (j - low < high - i)
        {
            QuickSortRange(array, low, j, before);
            low = i;
        }
        else
        {
            QuickSortRange(array, i, high, before);
            high = j;
        }
    }
}

// before(a, b) is true when a belongs in front of b.
template <typename T, typename Before>
void QuickSort(Array<T>& array, Before before)
{
    if (array.Number() > 1)
        QuickSortRange(array, 0, (int) array.Number() - 1, before);
}

}

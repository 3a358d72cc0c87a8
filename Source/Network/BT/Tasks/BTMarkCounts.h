// Tessik::BTMarkCounts: a row of places, each marked or not, whose marks are
// counted in a binary indexed tree, so that the marks before a place, the
// place of the n-th mark and the next mark after a place are each found in
// O(log n) steps however long the row is. Places are only ever appended; an
// owner that drops places builds a new row. Not thread-safe: the owner's
// lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

class BTMarkCounts
{
public:
    // No place.
    static constexpr _dword _NONE = 0xFFFFFFFF;

    BTMarkCounts() : mMarks(20, 10), mCounts(20, 10), mMarkedNumber(0) {}

    // A new place at the end of the row.
    void Append(_bool marked);
    // Marks or unmarks place; nothing for a place out of range.
    void Set(_dword place, _bool marked);
    _bool IsMarked(_dword place) const { return place < mMarks.Number() && mMarks[place] != 0; }
    // Places in the row, and the marked ones among them.
    _dword GetNumber() const { return mMarks.Number(); }
    _dword GetMarkedNumber() const { return mMarkedNumber; }
    // The marked places before place.
    _dword CountBefore(_dword place) const;
    // The marked place of rank (0 the first), _NONE when fewer are marked.
    _dword FindOfRank(_dword rank) const;
    // The first marked place at place or after it, _NONE when there is none.
    _dword FindFrom(_dword place) const;
    // An empty row.
    void RemoveAll();

private:
    Array<_byte> mMarks;
    // Node i holds the marks of the places i + 1 - lowbit(i + 1) to i.
    Array<_dword> mCounts;
    _dword mMarkedNumber;
};

}

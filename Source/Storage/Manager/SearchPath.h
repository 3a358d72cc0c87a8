// Tessik::SearchPathList: the folders in which bare resource names are looked
// for, in the order added, each with a reference count. Paths are kept
// lower-cased, with "\" separators and no trailing separator. Not thread-safe:
// the resource manager's lock guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class SearchPathList
{
public:
    // Removes every path.
    void Clear();
    // Normalises path; an equal path gains one count, else it is appended.
    void Add(StringPtr path);
    // Normalises path; the first equal path loses one count and goes at 0.
    void Remove(StringPtr path);
    _dword Number() const { return mPaths.Number(); }
    // The path at index (added order), or the empty text when out of range.
    const _char* Get(_dword index) const;
    // The count of the path at index, 0 when out of range.
    _dword GetCount(_dword index) const;

private:
    struct Entry
    {
        String mPath;
        _dword mCount;

        Entry() : mCount(0) {}
    };

    _dword Find(StringPtr normalised) const;

    Array<Entry> mPaths;
};

}

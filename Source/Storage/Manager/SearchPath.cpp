/*
 * Keeps a reference-counted list of folders. Add and Remove both normalise the path before Find
 * compares it, so different spellings of one folder share one entry and one count.
 */
#include "Source/Storage/Manager/SearchPath.h"
#include "Source/Storage/Names/ResourceName.h"

namespace Tessik
{

void SearchPathList::Clear()
{
    mPaths.Clear();
}

_dword SearchPathList::Find(StringPtr normalised) const
{
    for (_dword index = 0; index < mPaths.Number(); index++)
        if (mPaths[index].mPath.EqualsNoCase(normalised))
            return index;
    // This marker means "not listed": Add then appends with a count of 1, and Remove does nothing.
    return Array<Entry>::_INDEX_NONE;
}

void SearchPathList::Add(StringPtr path)
{
    const String normalised = ResourceName::NormalisedFolder(path);
    const _dword index = Find(normalised);
    if (index != Array<Entry>::_INDEX_NONE)
    {
        mPaths[index].mCount++;
        return;
    }
    Entry entry;
    entry.mPath = normalised;
    entry.mCount = 1;
    mPaths.Append(entry);
}

void SearchPathList::Remove(StringPtr path)
{
    const _dword index = Find(ResourceName::NormalisedFolder(path));
    if (index == Array<Entry>::_INDEX_NONE)
        return;
    // A listed entry has a count of at least 1, so the decrement cannot wrap below 0.
    if (--mPaths[index].mCount == 0)
        mPaths.Remove(index);
}

const _char* SearchPathList::Get(_dword index) const
{
    return index < mPaths.Number() ? (const _char*) mPaths[index].mPath : StringQuery::EmptyText();
}

_dword SearchPathList::GetCount(_dword index) const
{
    return index < mPaths.Number() ? mPaths[index].mCount : 0;
}

}

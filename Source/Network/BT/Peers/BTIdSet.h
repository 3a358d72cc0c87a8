// Tessik::BTIdSet: a sorted set of connection ids kept in an array, as a peer
// record keeps its open links, and the tasks and chunks remember which links
// hold a file or were asked for a part. Not thread-safe; the owner's lock
// guards the array.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

namespace BTIdSet
{

// 1 when id is in the set.
inline _bool Contains(const Array<_dword>& set, _dword id)
{
    return set.SearchAscending(id).Valid();
}

// Adds id when it is absent; 1 when it was added.
inline _bool Insert(Array<_dword>& set, _dword id)
{
    if (Contains(set, id))
        return _false;
    set.InsertAscending(id);
    return _true;
}

// Removes id when it is present; 1 when it was removed.
inline _bool Remove(Array<_dword>& set, _dword id)
{
    const Array<_dword>::Iterator found = set.SearchAscending(id);
    if (!found.Valid())
        return _false;
    set.Remove(found.mIndex);
    return _true;
}

}

}

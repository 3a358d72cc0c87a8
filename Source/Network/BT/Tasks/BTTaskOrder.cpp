/*
 * Keeps tasks in creation order in parallel lists indexed by place: the task, its held mark and
 * its waiting mark, with a table from id to place beside them. Removal only empties a place, so
 * the others stay valid until enough have gone and Compact renumbers them.
 */
#include "Source/Network/BT/Tasks/BTTaskOrder.h"
#include "Source/Network/BT/Tasks/BTTask.h"

namespace Tessik
{

namespace
{

// The places of tasks that left are dropped once they outnumber the others
// and this many, so a removal costs O(log n) on average.
const _dword _GONE_SLACK = 64;

}

void BTTaskOrder::Append(BTTask& task)
{
    // Ids without a place are filled with _NONE: id 5 on a table of 3 appends three entries.
    while (mPlaces.Number() <= task.mID)
        mPlaces.Append(_NONE);
    mPlaces[task.mID] = mEntries.Number();
    mEntries.Append(&task);
    mHeld.Append(_true);
    mWaiting.Append(_false);
}

void BTTaskOrder::Remove(const BTTask& task)
{
    const _dword place = PlaceOf(task);
    if (place == _NONE)
        return;
    mEntries[place] = _null;
    mHeld.Set(place, _false);
    mWaiting.Set(place, _false);
    mPlaces[task.mID] = _NONE;
    const _dword gone = mEntries.Number() - GetNumber();
    // With 100 places, 65 gone leave 35 held and compact; with 200 places, 65 gone do not.
    if (gone > _GONE_SLACK && gone > GetNumber())
        Compact();
}

void BTTaskOrder::SetWaiting(const BTTask& task, _bool waiting)
{
    const _dword place = PlaceOf(task);
    if (place != _NONE)
        mWaiting.Set(place, waiting);
}

_dword BTTaskOrder::PlaceOf(const BTTask& task) const
{
    if (task.mID >= mPlaces.Number())
        return _NONE;
    const _dword place = mPlaces[task.mID];
    // The pointer is compared as well, so another task with the same id is not taken for this one.
    return place != _NONE && mEntries[place] == &task ? place : _NONE;
}

void BTTaskOrder::Compact()
{
    const Array<BTTask*> entries(mEntries);
    BTMarkCounts waiting;
    // Waiting marks are read by old place, before the places are renumbered.
    for (_dword place = 0; place < entries.Number(); place++)
        if (entries[place] != _null)
            waiting.Append(mWaiting.IsMarked(place));
    mEntries.RemoveAll();
    mHeld.RemoveAll();
    mWaiting = waiting;
    for (_dword place = 0; place < entries.Number(); place++)
    {
        if (entries[place] == _null)
            continue;
        mPlaces[entries[place]->mID] = mEntries.Number();
        mEntries.Append(entries[place]);
        mHeld.Append(_true);
    }
}

}

// Tessik::BTTaskOrder: the tasks of a task manager in the order of their
// creation (the order of its task pool's used slots), each marked while it
// waits for a place in the active set. A place is a task's position in that
// order; places stay as they are until a task leaves. The n-th task, the
// n-th waiting one and the next waiting one after a place are found in
// O(log n) steps, so filling the active set costs the same however many
// tasks are done. Not thread-safe: the owner's lock (the network manager's)
// guards it.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/BT/Tasks/BTMarkCounts.h"

namespace Tessik
{

struct BTTask;

class BTTaskOrder
{
public:
    // No place.
    static constexpr _dword _NONE = BTMarkCounts::_NONE;

    BTTaskOrder() : mEntries(20, 10), mHeld(), mWaiting(), mPlaces(20, 10) {}

    BTTaskOrder(const BTTaskOrder&) = delete;
    BTTaskOrder& operator=(const BTTaskOrder&) = delete;

    // task (whose id names no task held here) comes last, not waiting.
    void Append(BTTask& task);
    // task leaves the order; the places of the others may change.
    void Remove(const BTTask& task);
    // Marks task as waiting or not; nothing for a task not held.
    void SetWaiting(const BTTask& task, _bool waiting);

    // Tasks held, and the waiting ones among them.
    _dword GetNumber() const { return mHeld.GetMarkedNumber(); }
    _dword GetWaitingNumber() const { return mWaiting.GetMarkedNumber(); }
    _bool IsWaiting(const BTTask& task) const { return mWaiting.IsMarked(PlaceOf(task)); }
    // The place of the task of rank (0 the first), _NONE when fewer are held.
    _dword FindOfRank(_dword rank) const { return mHeld.FindOfRank(rank); }
    // The place of the first waiting task at place or after it, _NONE when
    // there is none.
    _dword FindWaitingFrom(_dword place) const { return mWaiting.FindFrom(place); }
    // The task at place, null for a place out of range or left.
    BTTask* At(_dword place) const { return place < mEntries.Number() ? mEntries[place] : _null; }
    // task's place, _NONE for a task not held.
    _dword PlaceOf(const BTTask& task) const;

private:
    // Drops the places of tasks that left.
    void Compact();

    // By place: the task, null once it left.
    Array<BTTask*> mEntries;
    BTMarkCounts mHeld;
    BTMarkCounts mWaiting;
    // By task id: its place, _NONE when none.
    Array<_dword> mPlaces;
};

}

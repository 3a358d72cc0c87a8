// The active set of a BT session's downloads: which tasks run, the tasks'
// one-second step, lost links and the peers that running tasks need.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Math.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Peers/BTIdSet.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"

namespace Tessik
{

_dword BTTaskManager::GetActiveLimit()
{
    const _dword outgoing = 2 * mHost.GetOutgoingLinkNumber();
    return outgoing > _MIN_ACTIVE_LIMIT ? outgoing : (_dword) _MIN_ACTIVE_LIMIT;
}

// A file of unknown size counts for nothing in the active bytes.
void BTTaskManager::StartTask(BTTask& task)
{
    TESSIK_ASSERT( task.Progress() < 1.0f );
    if (IsActive(task) || task.mHeldUntil != 0)
        return;
    const _bool sized = task.mType != BTTask::_TYPE_MANIFEST && task.mSize != BTTask::_SIZE_UNKNOWN;
    if (sized && GetActiveNumber() > 0 && task.mSize > _MAX_ACTIVE_BYTES - mActiveBytes)
        return;
    mActiveTasks.Insert(&task, task.mID);
    UpdateWaiting(task);
    mHost.SendTrackerRequest(task, task.mMode);
    if (!sized)
        return;
    if (task.mChunks.Number() == 0)
        task.ResetChunks();
    mActiveBytes += task.mSize;
}

void BTTaskManager::TryStartTask(BTTask& task)
{
    if (GetActiveNumber() <= GetActiveLimit())
        StartTask(task);
}

void BTTaskManager::Deactivate(BTTask& task)
{
    mActiveTasks.Remove(task.mID);
    if (task.mSize != BTTask::_SIZE_UNKNOWN && task.mSize <= mActiveBytes && task.mType != BTTask::_TYPE_MANIFEST)
        mActiveBytes -= task.mSize;
    UpdateWaiting(task);
    NoteIdleLinks(task);
}

void BTTaskManager::UpdateWaiting(const BTTask& task)
{
    mOrder.SetWaiting(task, !IsActive(task) && task.mType != BTTask::_TYPE_DONE && task.mHeldUntil == 0);
}

// From a random task on, then from the first: every waiting task that is
// not finished starts until the set passes its limit. Only waiting tasks are
// walked. A start that StartTask refuses stays refused for the rest of the
// fill (the set and its bytes only grow), so the second walk ends where the
// first began.
void BTTaskManager::FillActiveTasks()
{
    const _dword limit = GetActiveLimit();
    if (mActivationLocked || GetActiveNumber() > limit || mOrder.GetWaitingNumber() == 0)
        return;
    const _dword start = mOrder.FindOfRank(Math::RandomRange(mOrder.GetNumber()));
    StartWaiting(start, BTTaskOrder::_NONE, limit);
    StartWaiting(0, start, limit);
}

// The waiting tasks at the places from from up to until; a started task
// keeps its place.
void BTTaskManager::StartWaiting(_dword from, _dword until, _dword limit)
{
    for (_dword place = mOrder.FindWaitingFrom(from); place < until && GetActiveNumber() <= limit;
         place = mOrder.FindWaitingFrom(place + 1))
    {
        BTTask& task = *mOrder.At(place);
        if (!task.Finished() && task.Progress() < 1.0f)
            StartTask(task);
    }
}

void BTTaskManager::SetActivationLocked(_bool locked)
{
    mActivationLocked = locked;
    if (!locked)
        FillActiveTasks();
}

void BTTaskManager::HoldBack(BTTask& task)
{
    Trace::PrintError(L"[BT] No stream for %s of %u bytes, held back\r\n", TraceText(task.mRealName).Get(), task.mSize);
    if (IsActive(task))
        Deactivate(task);
    task.mHeldUntil = Clock::GetTickCount() + _HOLD_BACK_MS;
    if (task.mHeldUntil == 0)
        task.mHeldUntil = 1;
    UpdateWaiting(task);
    BTIdSet::Insert(mHeldBack, task.mID);
    ScopedLock lock(mChunkLock);
    task.ResetChunks();
}

// The tasks due come back in the order of their creation.
void BTTaskManager::ReturnHeldBack(_dword now)
{
    Array<_dword> due(4, 4);
    for (_dword i = 0; i < mHeldBack.Number();)
    {
        const BTTask* task = GetTask(mHeldBack[i]);
        if (task != _null && task->mHeldUntil != 0 && (int) (now - task->mHeldUntil) < 0)
        {
            i++;
            continue;
        }
        mHeldBack.Remove(i);
        if (task != _null && task->mHeldUntil != 0)
            BTIdSet::Insert(due, mOrder.PlaceOf(*task));
    }
    for (_dword i = 0; i < due.Number(); i++)
    {
        BTTask& task = *mOrder.At(due[i]);
        task.mHeldUntil = 0;
        UpdateWaiting(task);
        TryStartTask(task);
    }
}

void BTTaskManager::OnSecondTick(_dword now, _dword& normal, _dword& background)
{
    normal = 0;
    background = 0;
    ReturnHeldBack(now);
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        BTTask& task = **it;
        if (task.mPending != 0 || task.mType != BTTask::_TYPE_DOWNLOAD)
            continue;
        (task.mMode == BTTask::_MODE_BACKGROUND ? background : normal)++;
        _bool reask;
        {
            ScopedLock lock(mChunkLock);
            reask = task.OnSecondTick(now);
        }
        if (reask)
            mHost.SendTrackerRequest(task, task.mSharers.Number() > 0 ? 2 : 1);
        WatchForStall(task, now);
    }
}

// A lost link leaves every task at once, with the chunks it was asked for:
// a link that takes its connection id later holds none of its files and was
// asked for nothing. A request that went to the peer links alone stays
// marked as outstanding until an answer comes, and a sharer that serves
// answers none: a download that loses a sharer drops the mark once its loss
// has asked, so its next re-ask reaches the links that remain or the
// tracker.
void BTTaskManager::OnPeerLost(_dword connection)
{
    const _bool lan = mHost.IsLANLink(connection);
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        BTTask& task = **it;
        _bool shared = _false;
        {
            ScopedLock lock(mChunkLock);
            shared = task.HasSharer(connection);
            task.RemovePeer(connection, lan);
        }
        if (task.mSize == BTTask::_SIZE_UNKNOWN || task.Finished())
            continue;
        if (task.mSharers.Number() == 0)
            mHost.SendTrackerRequest(task, 1);
        if (shared)
            task.mTrackerRequested = 0;
    }
    ForgetIdleLink(connection, lan);
}

void BTTaskManager::NoteIdleLinks(const BTTask& task)
{
    if (!IsActive(task) && task.HoldsPeers())
        BTIdSet::Insert(mIdleLinks, task.mID);
}

// The noted tasks that are active now (the active set's walk reaches them),
// gone, or hold no link any more are no longer noted.
void BTTaskManager::ForgetIdleLink(_dword connection, _bool lan)
{
    Array<_dword> kept(mIdleLinks.Number() + 1, 10);
    for (_dword i = 0; i < mIdleLinks.Number(); i++)
    {
        BTTask* task = GetTask(mIdleLinks[i]);
        if (task == _null || IsActive(*task))
            continue;
        {
            ScopedLock lock(mChunkLock);
            task->RemovePeer(connection, lan);
        }
        if (task->HoldsPeers())
            kept.Append(mIdleLinks[i]);
    }
    mIdleLinks = kept;
}

_bool BTTaskManager::IsWantedPeer(const Array<_dword>& connections) const
{
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
    {
        const BTTask& task = **it;
        if (task.mPending != 0)
            continue;
        for (_dword i = 0; i < connections.Number(); i++)
            if (task.HasSharer(connections[i]))
                return _true;
    }
    return _false;
}

}

// The active set of a BT session's downloads: which tasks run, the tasks'
// one-second step, lost links and the peers that running tasks need.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Math.h"
#include "Source/Common/Text/TraceText.h"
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
}

// From a random task on, then from the first: every task that is not
// finished starts until the set passes its limit.
void BTTaskManager::FillActiveTasks()
{
    const _dword limit = GetActiveLimit();
    if (mActivationLocked || GetActiveNumber() > limit || GetTaskNumber() == 0)
        return;
    StartFrom(Math::RandomRange(GetTaskNumber()), limit);
    StartFrom(0, limit);
}

_dword BTTaskManager::StartFrom(_dword skip, _dword limit)
{
    Array<BTTask*> tasks(20, 10);
    CollectTasks(tasks);
    for (_dword i = skip; i < tasks.Number() && GetActiveNumber() <= limit; i++)
    {
        BTTask& task = *tasks[i];
        if (!task.Finished() && task.mType != BTTask::_TYPE_DONE && task.Progress() < 1.0f)
            StartTask(task);
    }
    return GetActiveNumber();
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
    ScopedLock lock(mChunkLock);
    task.ResetChunks();
}

void BTTaskManager::ReturnHeldBack(_dword now)
{
    Array<BTTask*> tasks(20, 10);
    CollectTasks(tasks);
    for (_dword i = 0; i < tasks.Number(); i++)
    {
        BTTask& task = *tasks[i];
        if (task.mHeldUntil == 0 || (int) (now - task.mHeldUntil) < 0)
            continue;
        task.mHeldUntil = 0;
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
    for (Pool<BTTask*>::Iterator it = mTasks.GetHead(); it.Valid(); ++it)
    {
        BTTask* task = *it;
        if (task == _null)
            continue;
        _bool shared = _false;
        {
            ScopedLock lock(mChunkLock);
            shared = task->HasSharer(connection);
            task->RemovePeer(connection, lan);
        }
        if (!IsActive(*task) || task->mSize == BTTask::_SIZE_UNKNOWN || task->Finished())
            continue;
        if (task->mSharers.Number() == 0)
            mHost.SendTrackerRequest(*task, 1);
        if (shared)
            task->mTrackerRequested = 0;
    }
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

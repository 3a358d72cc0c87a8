/*
 * Creates, finds, finishes, pauses and releases tasks, and keeps the pool, the name map and the
 * creation order in step: a task enters all three in CreateTask and leaves them in ReleaseTask.
 * References and pause requests are counted per task, pending tasks in one shared counter.
 * Finishing an active task frees its place, which is then filled again.
 */
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

BTTaskManager::BTTaskManager(IBTTaskHost& host)
    : mHost(host), mTasks(_POOL_SIZE), mActiveTasks(_POOL_SIZE), mActiveBytes(0), mChunkLock(),
      mActivationLocked(_false), mPendingCount(0), mListsLock(), mCheckList(20, 10), mStoreList(20, 10), mSpaceWait(),
      mResumedProducts(2, 2), mBadData(),
      mNameMap(), mOrder(), mHeldBack(8, 8), mIdleLinks(8, 8)
{
    // Takes id 0, so that 0 can mean "no task". Walks over mTasks meet this null entry and have to
    // pass over it.
    mTasks.Insert(_null, 0);
}

BTTaskManager::~BTTaskManager()
{
    for (Pool<BTTask*>::Iterator it = mTasks.GetHead(); it.Valid(); ++it)
        delete *it;
}

BTTask* BTTaskManager::CreateTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size,
                                  const MD5Code* hash)
{
    BTTask* task = new BTTask(type, mode, product, file, size, hash);
    const _dword id = mTasks.Add(task);
    // With the pool full the task is in no other structure yet, so deleting it undoes everything.
    if (id == (_dword) -1)
    {
        delete task;
        return _null;
    }
    task->mID = id;
    mNameMap.Register(task->mProduct, task->mFileName, id);
    // Append files the task under its id, so mID has to be set by now.
    mOrder.Append(*task);
    UpdateWaiting(*task);
    return task;
}

BTTask* BTTaskManager::GetTask(_dword id)
{
    // Id 0 is in the pool, but holds only the null placeholder; any other id is checked before the
    // pool is indexed with it.
    return id != 0 && mTasks.Contains(id) ? mTasks[id] : _null;
}

void BTTaskManager::FinishTask(BTTask& task)
{
    task.mProgress = 1.0f;
    task.mType = BTTask::_TYPE_DONE;
    task.mReceived = task.mSize;
    if (!IsActive(task))
        return UpdateWaiting(task);
    Deactivate(task);
    FillActiveTasks();
}

void BTTaskManager::MakeDownload(BTTask& task)
{
    task.mType = BTTask::_TYPE_DOWNLOAD;
    UpdateWaiting(task);
}

void BTTaskManager::AddSharer(BTTask& task, _dword connection, _bool lan, _bool force)
{
    task.AddSharer(connection, lan, force);
    // A lost link is looked for only in active and noted tasks, so an inactive task has to be
    // noted when it gains one.
    NoteIdleLinks(task);
}

_bool BTTaskManager::FinishTaskById(_dword id)
{
    BTTask* task = GetTask(id);
    if (task != _null)
        FinishTask(*task);
    return task != _null;
}

_bool BTTaskManager::ReleaseTask(_dword id)
{
    BTTask* task = GetTask(id);
    if (task == _null)
        return _false;
    if (task->mRefCount > 1)
    {
        // Pause requests are cut to the references left: 3 references with 3 pauses become 2 and
        // 2.
        task->mRefCount--;
        if (task->mPauseCount > task->mRefCount)
            task->mPauseCount = task->mRefCount;
        return _true;
    }
    ClearPending(*task);
    TESSIK_ASSERT( task->mAsyncFlag == IResourceManager::_ASYNC_DONE_TRUE || task->mAsyncFlag == IResourceManager::_ASYNC_DONE_FALSE );
    // The id, product and file name are still needed by the steps below, so the task is deleted
    // last.
    FinishTask(*task);
    mTasks.Remove(id);
    mNameMap.Unregister(task->mProduct, task->mFileName, id);
    mOrder.Remove(*task);
    delete task;
    return _true;
}

_bool BTTaskManager::PauseTask(_dword id)
{
    BTTask* task = GetTask(id);
    if (task == _null)
        return _false;
    if (task->mPauseCount < task->mRefCount)
        task->mPauseCount++;
    return _true;
}

_bool BTTaskManager::ResumeTask(_dword id)
{
    BTTask* task = GetTask(id);
    if (task == _null)
        return _false;
    if (task->mPauseCount == 0)
        return _true;
    // Requests go out only when this call ends the pause; otherwise just the count changes.
    const _bool paused = task->Paused();
    task->mPauseCount--;
    if (!paused || task->Paused())
        return _true;
    // A copy, so the loop does not depend on the sharer list staying unchanged while requests are
    // made.
    Array<_dword> sharers(task->mSharers);
    for (_dword i = 0; i < sharers.Number(); i++)
        RequestChunks(sharers[i]);
    return _true;
}

void BTTaskManager::MarkPending(BTTask& task)
{
    // Marking twice counts once, which keeps mPendingCount equal to the number of marked tasks.
    if (task.mPending != 0)
        return;
    task.mPending = 1;
    mPendingCount++;
}

void BTTaskManager::ClearPending(BTTask& task)
{
    if (task.mPending == 0)
        return;
    task.mPending = 0;
    mPendingCount--;
}

void BTTaskManager::CollectPendingActiveTasks(Array<BTTask*>& tasks) const
{
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
        if ((*it)->mPending != 0)
            tasks.Append(*it);
}

void BTTaskManager::CollectTasks(Array<BTTask*>& tasks) const
{
    for (Pool<BTTask*>::Iterator it = mTasks.GetHead(); it.Valid(); ++it)
        if (*it != _null)
            tasks.Append(*it);
}

void BTTaskManager::CollectActiveTasks(Array<BTTask*>& tasks) const
{
    for (Pool<BTTask*>::Iterator it = mActiveTasks.GetHead(); it.Valid(); ++it)
        tasks.Append(*it);
}

void BTTaskManager::CountDownloads(_dword& normal, _dword& background) const
{
    normal = 0;
    background = 0;
    for (Pool<BTTask*>::Iterator it = mTasks.GetHead(); it.Valid(); ++it)
    {
        const BTTask* task = *it;
        // Walks all tasks held, so downloads outside the active set count too.
        if (task == _null || task->mType != BTTask::_TYPE_DOWNLOAD)
            continue;
        if (task->mMode == BTTask::_MODE_BACKGROUND)
            background++;
        else
            normal++;
    }
}

}

// Creating, pausing and releasing download tasks, and what completes them.
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/ResourceDownloader.h"

#include <windows.h>

namespace Tessik
{

// Manages the life of download tasks and the transport's file tasks under them. Callers hold an
// id, and the other methods look the task up by it. Adding a callback or preload group restarts
// the task, so that polling leads to completion again. Releasing is the delicate part: the worker
// may be using the task, so HandOverToWorker decides which side frees it. Changes to the task list
// and flags are made under mTaskLock.
_dword ResourceDownloader::CreateDownloadTask(const _char* name, _bool start, _dword flags)
{
    ResourceDownloadTask* task = new ResourceDownloadTask(mNextID++, name, start, flags);
    // The worker looks tasks up under the task lock.
    ScopedLock lock(mTaskLock);
    mTasks.Append(task);
    return task->mID;
}

_bool ResourceDownloader::ReleaseDownloadTask(_dword id)
{
    const _dword index = IndexOfTask(id);
    if (index == (_dword) -1)
        return _false;
    ReleaseTask(index);
    return _true;
}

void ResourceDownloader::ReleaseTask(_dword index)
{
    ResourceDownloadTask* task = mTasks[index];
    if (mFileDownloader != _null)
        mFileDownloader->LockTaskActivation();
    for (_dword file = 0; file < task->mFiles.Number() && mFileDownloader != _null; file++)
    {
        // A paused file is resumed first, so that its pause is undone before the transport lets it
        // go.
        if (task->IsPaused())
            mFileDownloader->ResumeTask(task->mFiles[file].mTask);
        mFileDownloader->ReleaseTask(task->mFiles[file].mTask);
    }
    // This must precede the removal from mTasks. A queued call finds its task there through
    // BeginWorker; if the task were gone, its state would stay queued and the wait would not end.
    const _bool freeNow = !HandOverToWorker(*task);
    {
        ScopedLock lock(mTaskLock);
        mTasks.Remove(index);
    }
    if (freeNow)
        delete task;
    if (mFileDownloader != _null)
        mFileDownloader->UnlockTaskActivation();
}

// True when the worker will delete the task, false when the caller must. A task without the worker
// flag is the caller's at once; one that is preloading is marked for FinishWorker to free.
_bool ResourceDownloader::HandOverToWorker(ResourceDownloadTask& task)
{
    for (;;)
    {
        {
            ScopedLock lock(mTaskLock);
            if ((task.mFlags & ResourceDownloadTask::_FLAG_WORKER) == 0)
                task.mState = _STATE_DONE;
            if (task.mState == _STATE_PRELOADING)
            {
                task.mFlags |= ResourceDownloadTask::_FLAG_FREE_BY_WORKER;
                return _true;
            }
            if (task.mState != _STATE_QUEUED)
                return _false;
        }
        // Queued or running its calls on the worker: wait until it preloads.
        ::SleepEx(1, TRUE);
    }
}

void ResourceDownloader::ReleaseAllDownloadTasks()
{
    // The queue is emptied first, so that a call not yet begun cannot start while the flags are
    // sorted out below.
    mWorker.ClearUpdateFuncs();
    {
        // A dropped call never begins: its task must not wait for it.
        ScopedLock lock(mTaskLock);
        for (_dword index = 0; index < mTasks.Number(); index++)
        {
            ResourceDownloadTask* task = mTasks[index];
            if ((task->mFlags & ResourceDownloadTask::_FLAG_WORKER_STARTED) == 0)
                task->mFlags &= ~(_dword) ResourceDownloadTask::_FLAG_WORKER;
        }
    }
    // Releasing from the end keeps the remaining positions valid: three tasks go as 2, 1, 0.
    while (mTasks.Number() > 0)
        ReleaseTask(mTasks.Number() - 1);
}

void ResourceDownloader::PauseFiles(ResourceDownloadTask& task)
{
    for (_dword file = 0; file < task.mFiles.Number() && mFileDownloader != _null; file++)
        mFileDownloader->PauseTask(task.mFiles[file].mTask);
    // The worker changes other bits of mFlags, so the update needs the lock or one side's change
    // could be lost.
    ScopedLock lock(mTaskLock);
    task.mFlags |= ResourceDownloadTask::_FLAG_PAUSED;
}

void ResourceDownloader::ResumeFiles(ResourceDownloadTask& task)
{
    for (_dword file = 0; file < task.mFiles.Number() && mFileDownloader != _null; file++)
        mFileDownloader->ResumeTask(task.mFiles[file].mTask);
    ScopedLock lock(mTaskLock);
    task.mFlags &= ~(_dword) ResourceDownloadTask::_FLAG_PAUSED;
}

// Refused while everything is paused; pausing a task that is already paused succeeds without
// calling the transport again.
_bool ResourceDownloader::PauseDownloadTask(_dword id)
{
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null || mAllPaused != 0)
        return _false;
    if (!task->IsPaused())
        PauseFiles(*task);
    return _true;
}

_bool ResourceDownloader::ResumeDownloadTask(_dword id)
{
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null || mAllPaused != 0)
        return _false;
    if (task->IsPaused())
        ResumeFiles(*task);
    return _true;
}

_bool ResourceDownloader::IsAllPaused()
{
    return mAllPaused;
}

void ResourceDownloader::PauseAll()
{
    mAllPaused = 1;
    for (_dword index = 0; index < mTasks.Number(); index++)
        if (!mTasks[index]->IsPaused())
            PauseFiles(*mTasks[index]);
}

// A task paused on its own before PauseAll is resumed too, since both use the same flag.
void ResourceDownloader::ResumeAll()
{
    mAllPaused = 0;
    for (_dword index = 0; index < mTasks.Number(); index++)
        if (mTasks[index]->IsPaused())
            ResumeFiles(*mTasks[index]);
}

void ResourceDownloader::Restart(ResourceDownloadTask& task, _bool pollNow)
{
    ScopedLock lock(mTaskLock);
    task.mProgress = 0.0f;
    task.mState = _STATE_DOWNLOADING;
    // With 0 as the last poll, the next poll normally finds the interval already over.
    if (pollNow)
        task.mLastPoll = 0;
}

_bool ResourceDownloader::AddPreloadGroup(_dword id, const DownloadPreloadGroup* group)
{
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null || group == _null)
        return _false;
    task->mGroups.Append(*group);
    // A task that was already done must run again to reach the new group.
    Restart(*task, _true);
    return _true;
}

void ResourceDownloader::ClearPreloadGroups(_dword id)
{
    if (ResourceDownloadTask* task = FindTask(id))
        task->mGroups.Clear();
}

_bool ResourceDownloader::AddCallback(_dword id, const DownloadTaskCallback* callback)
{
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null || callback == _null)
        return _false;
    task->mCallbacks.Append(*callback);
    Restart(*task, _true);
    return _true;
}

void ResourceDownloader::ClearCallbacks(_dword id)
{
    if (ResourceDownloadTask* task = FindTask(id))
        task->mCallbacks.Clear();
}

// FinishWorker applies the time, counted from the start of the worker's call; a task with deferred
// callbacks does not wait for it.
void ResourceDownloader::SetMinimumTime(_dword id, _dword ms)
{
    if (ResourceDownloadTask* task = FindTask(id))
        task->mMinimumTime = ms;
}

}

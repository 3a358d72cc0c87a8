// Polling a download task: its report, its progress from the file
// downloader's values, and the start of its completion.
#include "Source/Common/System/Clock.h"
#include "Source/Storage/Download/ResourceDownloader.h"

namespace Tessik
{

// Advances a task as a side effect of asking for its state. Each poll goes through DriveTask,
// which measures the files, marks the task done at full progress and then either queues it for the
// worker or defers its callbacks to later polls. State, progress and flags are shared with the
// worker under mTaskLock, while callbacks run outside that lock. A failed lookup still fills in a
// default report.
_bool ResourceDownloader::GetDownloadTaskState(_dword index, DownloadTaskState* state, _bool runCompletion)
{
    DownloadTaskState report = { 0, StringQuery::EmptyText(), _STATE_DOWNLOADING, 0, 0.0f };
    if (mFileDownloader == _null || index >= mTasks.Number())
    {
        if (state != _null)
            *state = report;
        return _false;
    }
    ResourceDownloadTask& task = *mTasks[index];
    const _bool handedToWorker = DriveTask(task, runCompletion);
    ScopedLock lock(mTaskLock);
    report.mID = task.mID;
    report.mName = task.mName;
    report.mState = task.mState == _STATE_IDLE ? (_dword) _STATE_DOWNLOADING : task.mState;
    report.mFileNumber = task.mFiles.Number();
    report.mProgress = task.mState == _STATE_DONE ? 1.0f : task.mProgress;
    // The worker may be past the state this poll left the task in already.
    if (handedToWorker)
    {
        report.mState = _STATE_QUEUED;
        report.mProgress = 0.0f;
    }
    // The report is optional: a poll with a null state still drives the task.
    if (state != _null)
        *state = report;
    return _true;
}

_bool ResourceDownloader::DriveTask(ResourceDownloadTask& task, _bool runCompletion)
{
    const double pollStart = Clock::GetPreciseMilliseconds();
    const _dword now = Clock::GetTickCount();
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    if (now - task.mLastPoll <= (_dword) _POLL_INTERVAL)
        return _false;
    task.mLastPoll = now;
    _dword state;
    {
        ScopedLock lock(mTaskLock);
        // While the worker flag is set the worker owns the state, so polls only report it.
        if (mAllPaused != 0 || task.IsPaused() || (task.mFlags & ResourceDownloadTask::_FLAG_WORKER) != 0)
            return _false;
        state = task.mState;
    }
    if (state == _STATE_DEFERRED)
    {
        RunDeferredCallbacks(task, pollStart);
        return _false;
    }
    // This range test depends on the order of the state values.
    if (state < _STATE_DOWNLOADING || state > _STATE_PRELOADING)
        return _false;
    // A task without files keeps this value and completes at once.
    float progress = 1.0f;
    if (task.mFiles.Number() > 0 && !MeasureFiles(task, progress))
        return _false;
    {
        ScopedLock lock(mTaskLock);
        // The reported progress never falls while the task runs.
        if (progress > task.mProgress)
            task.mProgress = progress;
        if (progress < 1.0f)
            return _false;
        task.mState = _STATE_DONE;
    }
    return runCompletion && task.HasCompletion() && StartCompletion(task);
}

_bool ResourceDownloader::MeasureFiles(ResourceDownloadTask& task, float& progress)
{
    // The file downloader writes the values under the network lock; a busy
    // lock leaves the task as it was until a later poll.
    CriticalSection& lock = NetworkLock();
    if (!lock.TryLock())
        return _false;
    progress = task.MeasureProgress();
    lock.Unlock();
    return _true;
}

// True only when the worker got the task. A task that needs no worker becomes deferred, and later
// polls run its callbacks.
_bool ResourceDownloader::StartCompletion(ResourceDownloadTask& task)
{
    if (!task.NeedsWorker())
    {
        SetState(task, _STATE_DEFERRED, 0.0f);
        return _false;
    }
    if (mWorker.GetThreadHandle() == _null && !mWorker.Create(_WORKER_INTERVAL))
        return _false;
    {
        ScopedLock lock(mTaskLock);
        // The flag must be set before the call is queued, because BeginWorker turns away a task
        // without it.
        task.mFlags |= ResourceDownloadTask::_FLAG_WORKER;
        task.mFlags &= ~(_dword) ResourceDownloadTask::_FLAG_WORKER_STARTED;
        task.mProgress = 0.0f;
        task.mState = _STATE_QUEUED;
    }
    // The id is passed, not the pointer, so that BeginWorker can notice a task released meanwhile.
    mWorker.AddUpdateFunc(&ResourceDownloader::WorkerTask, (_dword) this, task.mID);
    return _true;
}

void ResourceDownloader::RunDeferredCallbacks(ResourceDownloadTask& task, double pollStart)
{
    while (task.mCallbackCursor < task.mCallbacks.Number())
    {
        // The cursor moves on before the call, so a callback that polls again does not run itself
        // a second time.
        const DownloadTaskCallback callback = task.mCallbacks[task.mCallbackCursor++];
        if (callback.mDeferred == 0 || callback.mFunction == _null)
            continue;
        callback.mFunction(callback.mUser, callback.mArgument);
        // Time is checked only while entries remain, so the last callback leads straight to the
        // done state.
        if (task.mCallbackCursor < task.mCallbacks.Number() &&
            Clock::GetPreciseMilliseconds() - pollStart > (double) _DEFERRED_SLICE)
            return;
    }
    SetState(task, _STATE_DONE, 1.0f);
}

void ResourceDownloader::SetState(ResourceDownloadTask& task, _dword state, float progress)
{
    ScopedLock lock(mTaskLock);
    task.mState = state;
    task.mProgress = progress;
}

}

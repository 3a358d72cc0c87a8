// The worker's part of a task's completion: the calls that are not deferred,
// the preload groups and the minimum time.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Cache/IResourceCache.h"
#include "Source/Storage/Download/ResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// Completes a downloaded task on the worker thread. WorkerTask claims the task through
// BeginWorker, runs its immediate callbacks, preloads its groups through the cache and ends in
// FinishWorker, which leaves it done or deferred for polling. The state changes tell the releasing
// thread how far the worker is, so their order matters. mStopping cuts the loops and the wait
// short, but FinishWorker still runs and gives up the task.
const float _PRELOAD_PROGRESS_LIMIT = 0.999f;

typedef _bool (IResourceCache::*DevicePreload)(const _char* name, _dword argument);

// The order is the group type less one: type 1 uses entry 0, type 7 entry 6.
const DevicePreload sDevicePreloads[] = {
    &IResourceCache::PreloadDeviceResource1, &IResourceCache::PreloadDeviceResource2,
    &IResourceCache::PreloadDeviceResource3, &IResourceCache::PreloadDeviceResource4,
    &IResourceCache::PreloadDeviceResource5, &IResourceCache::PreloadDeviceResource6,
    &IResourceCache::PreloadDeviceResource7,
};

// The cache's preload of one item by its group's type: 0 the stored bytes,
// 1 to 7 the render device's kinds, 1 and 2 told the group's name.
void PreloadItem(IResourceCache& cache, const DownloadPreloadGroup& group, const _char* item)
{
    // A type beyond the table preloads nothing. Type 3, for example, calls entry 2 with the
    // argument 0, while types 1 and 2 pass the address of the group's name as 32 bits.
    if (group.mType == 0)
        cache.PreloadData(item);
    else if (group.mType <= sizeof(sDevicePreloads) / sizeof(sDevicePreloads[0]))
        (cache.*sDevicePreloads[group.mType - 1])(item, group.mType <= 2 ? (_dword) (const _char*) group.mName : 0);
}

}

// user is the downloader's address, as StartCompletion passed it, and argument is the task id.
int ResourceDownloader::WorkerTask(_dword user, _dword argument)
{
    ResourceDownloader* resourcedownloader = (ResourceDownloader*) user;
    TESSIK_ASSERT( resourcedownloader != _null );
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    TESSIK_ASSERT( resourcemanager != _null );
    IResourceCache* resourcecache = GetResourceCacheSingleton();
    TESSIK_ASSERT( resourcecache != _null );
    ResourceDownloadTask* downloadtask = resourcedownloader != _null ? resourcedownloader->BeginWorker(argument) : _null;
    if (downloadtask == _null)
        return 0;
    // Taken before the callbacks, so their running time counts towards the minimum time.
    const _dword start = Clock::GetTickCount();
    const _bool deferred = resourcedownloader->RunCallbacks(*downloadtask);
    // HandOverToWorker waits for this state. It must follow the callbacks, so that a release does
    // not return while they are still running.
    resourcedownloader->SetState(*downloadtask, _STATE_PRELOADING, 0.0f);
    if (resourcemanager != _null && resourcecache != _null)
        resourcedownloader->Preload(*downloadtask, *resourcemanager, *resourcecache);
    resourcedownloader->FinishWorker(*downloadtask, deferred, start);
    return 0;
}

ResourceDownloadTask* ResourceDownloader::BeginWorker(_dword id)
{
    // The task is found by id: one released before its call began is gone.
    ScopedLock lock(mTaskLock);
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null || (task->mFlags & ResourceDownloadTask::_FLAG_WORKER) == 0)
        return _null;
    // Tells ReleaseAllDownloadTasks that this call has begun and that the task must be waited for.
    task->mFlags |= ResourceDownloadTask::_FLAG_WORKER_STARTED;
    task->mProgress = 0.0f;
    task->mState = _STATE_QUEUED;
    return task;
}

// Runs the immediate callbacks and only notes whether there are deferred ones, which
// RunDeferredCallbacks calls from later polls.
_bool ResourceDownloader::RunCallbacks(ResourceDownloadTask& task)
{
    _bool deferred = _false;
    for (_dword index = 0; index < task.mCallbacks.Number() && !mStopping; index++)
    {
        const DownloadTaskCallback& callback = task.mCallbacks[index];
        if (callback.mDeferred != 0)
            deferred = _true;
        else if (callback.mFunction != _null)
            callback.mFunction(callback.mUser, callback.mArgument);
    }
    return deferred;
}

void ResourceDownloader::Preload(ResourceDownloadTask& task, IResourceManager& resourcemanager,
                                 IResourceCache& resourcecache)
{
    // Items are counted over all groups first, so progress runs once from start to end. The
    // division below cannot meet 0, as it is reached only with an item in hand.
    _dword total = 0;
    for (_dword group = 0; group < task.mGroups.Number(); group++)
        total += task.mGroups[group].mItems.Number();
    _dword done = 0;
    for (_dword index = 0; index < task.mGroups.Number(); index++)
    {
        const DownloadPreloadGroup& group = task.mGroups[index];
        for (_dword path = 0; path < group.mSearchPaths.Number(); path++)
            resourcemanager.AddSearchPath(group.mSearchPaths[path]);
        for (_dword item = 0; item < group.mItems.Number() && !mStopping; item++)
        {
            PreloadItem(resourcecache, group, group.mItems[item]);
            done++;
            const float progress = (float) done / (float) total;
            // Held below 1 until FinishWorker: four items give 0.25, 0.5, 0.75 and then 0.999.
            SetState(task, _STATE_PRELOADING, progress < _PRELOAD_PROGRESS_LIMIT ? progress : _PRELOAD_PROGRESS_LIMIT);
        }
        // Runs after a stop as well, so the group's search paths do not stay behind.
        for (_dword path = 0; path < group.mSearchPaths.Number(); path++)
            resourcemanager.RemoveSearchPath(group.mSearchPaths[path]);
    }
}

void ResourceDownloader::FinishWorker(ResourceDownloadTask& task, _bool deferred, _dword start)
{
    if (!deferred)
    {
        // With a minimum of 500 ms and 120 ms already spent, this waits about 380 ms more.
        while (!mStopping && Clock::GetTickCount() - start < task.mMinimumTime)
            ::SleepEx(1, TRUE);
    }
    _bool freeTask;
    {
        ScopedLock lock(mTaskLock);
        task.mState = deferred ? _STATE_DEFERRED : _STATE_DONE;
        task.mProgress = deferred ? 0.0f : 1.0f;
        task.mFlags &= ~(_dword) (ResourceDownloadTask::_FLAG_WORKER | ResourceDownloadTask::_FLAG_WORKER_STARTED);
        // Read under the same lock that clears the worker flag: a release either left its mark
        // before this or finds the flag gone and frees the task itself.
        freeTask = (task.mFlags & ResourceDownloadTask::_FLAG_FREE_BY_WORKER) != 0;
    }
    // Without the mark the task may already be freed by another thread, so it must not be touched
    // from here on.
    if (freeTask)
        delete &task;
}

}

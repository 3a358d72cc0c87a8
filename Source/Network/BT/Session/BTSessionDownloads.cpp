// The IBTSession slots that start downloads, and the activation of a
// download: a file already in storage is done at once, any other starts its
// transfer; with the hold-for-check option new tasks wait for the next
// update and are checked by checksum there.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

_dword BTSession::DownloadFile(const _char* name, const MD5Code* hash, _dword size, _dword mode, float** progress)
{
    ScopedLock lock(ManagerLock());
    if (BTTask* known = mTaskManager.GetTask(mTaskManager.FindTask(mMountPrefix, name)))
    {
        if (progress != _null)
            *progress = &known->mProgress;
        if (mode == BTTask::_MODE_BACKGROUND)
            known->mMode = BTTask::_MODE_BACKGROUND;
        known->mRefCount++;
        return known->mID;
    }
    BTTask* task = mTaskManager.CreateTask(BTTask::_TYPE_DOWNLOAD, mode, mMountPrefix, name, size, hash);
    if (task == _null)
        return 0;
    if (progress != _null)
        *progress = &task->mProgress;
    if (mOptions.HoldsForCheck())
        mTaskManager.MarkPending(*task);
    else
        ActivateTask(*task);
    return task->mID;
}

_dword BTSession::DownloadResource(const _char* name, _dword mode, float** progress)
{
    const MD5Code none;
    return DownloadFile(name, &none, BTTask::_SIZE_UNKNOWN, mode, progress);
}

_bool BTSession::SetTaskName(_dword task, const _char* folder)
{
    ScopedLock lock(ManagerLock());
    BTTask* found = mTaskManager.GetTask(task);
    if (found == _null)
        return _false;
    found->mTargetFolder = folder != _null ? folder : L"";
    return _true;
}

void BTSession::LockTaskActivation()
{
    ScopedLock lock(ManagerLock());
    mTaskManager.SetActivationLocked(_true);
}

// The active tasks once the set is filled again.
_dword BTSession::UnlockTaskActivation()
{
    ScopedLock lock(ManagerLock());
    mTaskManager.SetActivationLocked(_false);
    return mTaskManager.GetActiveNumber();
}

void BTSession::ActivateTask(BTTask& task)
{
    mTaskManager.ClearPending(task);
    IResourceManager* resources = GetResourceManagerSingleton();
    if (resources != _null)
        task.ResolveName(*resources);
    _dword size = 0;
    MD5Code checksum;
    const _bool present =
        resources != _null && (mOptions.HoldsForCheck() ? resources->CheckResource(task.mRealName, &task.mHash, _true)
                                                         : resources->SearchResource(task.mFileName, &size, &checksum));
    if (present)
    {
        mTaskManager.FinishTask(task);
        NotifyTaskActivated(task);
        NotifyFileReady(task);
        ShareFile(task.mProduct, task.mRealName, &task.mHash, task.mSize);
        return;
    }
    mTaskManager.MakeDownload(task);
    task.mReceived = 0;
    task.mProgress = 0.0f;
    NotifyTaskActivated(task);
    if (task.mSize == 0)
        return CompleteEmptyTask(task);
    if (mTaskManager.GetActiveNumber() <= mTaskManager.GetActiveLimit())
        mTaskManager.StartTask(task);
}

// Pending tasks wait until they enter the active set; they are activated in
// its service order. A task found in storage leaves the set, which refills.
void BTSession::ActivatePendingTasks(_dword start)
{
    if (mTaskManager.GetPendingNumber() == 0)
        return;
    mTaskManager.FillActiveTasks();
    Array<BTTask*> tasks(20, 10);
    mTaskManager.CollectPendingActiveTasks(tasks);
    for (_dword i = 0; i < tasks.Number(); i++)
    {
        if (tasks[i]->mPending != 0)
            ActivateTask(*tasks[i]);
        if (Clock::GetTickCount() - start > BTTaskManager::_ACTIVATION_SLICE_MS)
            return;
    }
}

}

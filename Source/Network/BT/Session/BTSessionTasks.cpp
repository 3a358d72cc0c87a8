// The IBTSession slots of tasks: checking files against the tracker, asking
// it for a game manifest and taking the answer, releasing and describing
// tasks.
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Sessions/AsyncNetworkManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

void BTSession::NotifyTaskActivated(const BTTask& task)
{
    if (mUserCallbacks.mTaskActivated != _null)
        mUserCallbacks.mTaskActivated(GetSessionID(), task.mRealName, &task.mHash, task.mSize, task.mMode, task.mID);
}

void BTSession::NotifyFileReady(const BTTask& task)
{
    if (mUserCallbacks.mFileReady != _null)
        mUserCallbacks.mFileReady(GetSessionID(), task.mRealName, &task.mHash, task.mSize, task.mMode, task.mID);
}

// Used for a new check and again by RepeatTrackerRequests. The task id travels along, and the
// answer finds its task by it.
void BTSession::SendCheckFileReq(const BTTask& task)
{
    const _dword size = BTMessageBuilder::BuildCheckFileReq(
        mSendBuffer, _SEND_BUFFER_SIZE, task.mID, reinterpret_cast<const _byte*>(&task.mHash), task.mFullKey);
    SendGroup(_LINK_TRACKER, 0, mSendBuffer, size);
}

void BTSession::SendManifestReq(const BTTask& task)
{
    const _dword size = BTMessageBuilder::BuildGameMainManifestReq(mSendBuffer, _SEND_BUFFER_SIZE, task.mID,
                                                                   task.mProduct, task.mFileName);
    SendGroup(_LINK_TRACKER, 0, mSendBuffer, size);
    Trace::Print(L"[BT] Request game manifest information for %s:%s\r\n", task.mProduct.Text(),
                 task.mFileName.Text());
}

// A new tracker link hears again what every activated task still waits for,
// also a download with data whose peer links remain: they may belong to
// sources that went away with the old tracker link and not have timed out
// yet, and only the tracker names the sources there are now.
void BTSession::RepeatTrackerRequests()
{
    // The tasks are collected into a list of its own, so the loop does not walk the manager's list
    // while it shares files and sends requests.
    Array<BTTask*> tasks(20, 10);
    mTaskManager.CollectTasks(tasks);
    for (_dword i = 0; i < tasks.Number(); i++)
    {
        BTTask& task = *tasks[i];
        // A task still waiting for its activation has nothing to repeat.
        if (task.mPending != 0)
            continue;
        // AskForFile returns early while this is set, and an answer owed by the old link will not
        // come, so it must be cleared before asking again.
        task.mTrackerRequested = 0;
        if (task.mType == BTTask::_TYPE_CHECK)
            SendCheckFileReq(task);
        else if (task.mType == BTTask::_TYPE_MANIFEST)
            SendManifestReq(task);
        else if (task.mType == BTTask::_TYPE_DONE)
            ShareResource(task.mProduct, task.mRealName);
        else if (task.mSize != 0)
        {
            task.mProgress = 0.0f;
            // With always set, the tracker is asked even when the task has data and peers to ask;
            // otherwise AskForFile could stop at the peers.
            AskForFile(task, 2, _true);
        }
    }
}

_dword BTSession::StartCheckFile(const _char* name, const MD5Code* hash, _dword size, float** progress)
{
    ScopedLock lock(ManagerLock());
    // Looked up by mount prefix and name only; the hash and size of the new call are not compared.
    // A second start of the same name returns the same id with one more reference, and sends no
    // new request.
    if (BTTask* known = mTaskManager.GetTask(mTaskManager.FindTask(mMountPrefix, name)))
    {
        known->mRefCount++;
        // Points into the task record itself, so it is good only as long as the task lives, and
        // callers that share a task read the same value.
        if (progress != _null)
            *progress = &known->mProgress;
        return known->mID;
    }
    BTTask* task = mTaskManager.CreateTask(BTTask::_TYPE_CHECK, BTTask::_MODE_NORMAL, mMountPrefix, name, size, hash);
    if (task == _null)
        return 0;
    if (progress != _null)
        *progress = &task->mProgress;
    // Runs inside this call and under the lock, so the owner's callback sees the task id before
    // the caller gets it back.
    NotifyTaskActivated(*task);
    // Without a tracker link the task simply stays; RepeatTrackerRequests sends its check once a
    // link is there.
    if (GetGroupConnectionNumber(_LINK_TRACKER) > 0)
    {
        SendCheckFileReq(*task);
        Trace::Print(L"[BT] Start check file %s\r\n", TraceText(name).Get());
    }
    return task->mID;
}

_dword BTSession::StartCheckResource(const _char* name, float** progress)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    _dword size = 0;
    MD5Code hash;
    // A file that is not found is still checked, with a fresh hash and the unknown size instead of
    // whatever the search left in them.
    if (resources == _null || !resources->SearchResource(name, &size, &hash))
    {
        hash = MD5Code();
        size = BTTask::_SIZE_UNKNOWN;
    }
    // StartCheckFile takes the manager's lock again while it is held here, so that lock has to
    // stay re-entrant.
    return StartCheckFile(name, &hash, size, progress);
}

// The task is filed under the given product, not the mount prefix, and the selector takes the
// place of a file name. When the answer arrives, OnManifestAck keeps its content for
// TakeGameMainManifestAck, then releases the task by its id.
_dword BTSession::RequestGameMainManifest(const _char* product, const _char* selector)
{
    ScopedLock lock(ManagerLock());
    if (GetResourceManagerSingleton() == _null)
        return 0;
    BTTask* task =
        mTaskManager.CreateTask(BTTask::_TYPE_MANIFEST, BTTask::_MODE_NORMAL, product, selector, BTTask::_SIZE_UNKNOWN,
                                _null);
    if (task == _null)
        return 0;
    if (GetGroupConnectionNumber(_LINK_TRACKER) > 0)
        SendManifestReq(*task);
    mTaskManager.StartTask(*task);
    return task->mID;
}

// Taken under the lock: the network thread replaces the record when an
// answer arrives.
_bool BTSession::TakeGameMainManifestAck(GameMainManifestInfo* info, _dword take)
{
    ScopedLock lock(ManagerLock());
    // A null info returns false before the kept answer is touched.
    return info != _null && mTrackerLink.TakeManifestAck(*info, take);
}

_bool BTSession::ReleaseTask(_dword task)
{
    // True here means only that the command was queued, not that the task existed or was released.
    // The queue is tried before the lock is taken.
    if (Queued(AsyncNetworkManager::_CODE_RELEASE_TASK, task, 0, _null, 0))
        return _true;
    ScopedLock lock(ManagerLock());
    return mTaskManager.ReleaseTask(task);
}

_dword BTSession::GetTaskNumber()
{
    ScopedLock lock(ManagerLock());
    return mTaskManager.GetTaskNumber();
}

_bool BTSession::GetTaskInfo(_dword task, TaskInfo* info)
{
    ScopedLock lock(ManagerLock());
    const BTTask* found = mTaskManager.GetTask(task);
    if (found == _null || info == _null)
        return _false;
    info->mHash = found->mHash;
    info->mName = found->mRealName;
    info->mSize = found->mSize;
    info->mSpeed = 0.0f;
    // A finished task reports 1.0 whatever its record says, and one without chunks reports 0.0;
    // only a task with chunks shows its own progress.
    info->mProgress = found->mType == BTTask::_TYPE_DONE ? 1.0f
                      : found->mChunks.Number() > 0      ? found->mProgress
                                                         : 0.0f;
    info->mReserved[0] = 0;
    info->mReserved[1] = 0;
    return _true;
}

// Runs the queued task commands through the same public calls. Queued must refuse them here, or a
// command would be queued again instead of carried out. Other codes are ignored.
void BTSession::RunTaskCommand(_dword code, _dword task)
{
    if (code == AsyncNetworkManager::_CODE_RELEASE_TASK)
        ReleaseTask(task);
    else if (code == AsyncNetworkManager::_CODE_PAUSE_TASK)
        PauseTask(task);
    else if (code == AsyncNetworkManager::_CODE_RESUME_TASK)
        ResumeTask(task);
}

}

// The completion of finished downloads: every file is checked on the
// asynchronous I/O thread before it is stored into its pack, a stored file
// is finished, shared and reported; a file that fails its check is
// downloaded again (from one sender at a time, so that a later failure
// names the peer that sent bad data, which is black-listed), a
// store that fails is tried again and then the file downloaded again, unless
// it failed for want of disk space (then the file waits for room). The
// update polls the flags the I/O thread writes and never waits for them,
// except at shutdown.
#include "Source/Network/BT/Tasks/BTTaskManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"
#include "Source/Network/Sockets/AddressText.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <windows.h>

namespace Tessik
{

namespace
{

_bool IsZero(const MD5Code& code)
{
    return code.mA == 0 && code.mB == 0 && code.mC == 0 && code.mD == 0;
}

}

void BTTaskManager::CompleteDownload(BTTask& task)
{
    TESSIK_ASSERT( task.Finished() );
    if (task.mSize == 0)
        return StoreTask(task);
    VerifyTask(task);
}

// Every file is checked, whatever the verify option says: the pack it goes
// into is what the game is loaded from.
void BTTaskManager::VerifyTask(BTTask& task)
{
    TESSIK_ASSERT( task.mDataStream != _null );
    task.mSharers.Clear();
    for (_dword i = 0; i < BTTask::_SAMPLES; i++)
        task.mSpeedSamples[i] = 0;
    _dword size = 0;
    MD5Code checksum, content;
    IResourceManager* resources = mHost.GetResources();
    if (resources != _null)
        resources->GetResourceInfo(task.mRealName, &size, &checksum, &content);
    ScopedLock lock(mListsLock);
    task.mRefCount++;
    task.mAsyncFlag = 0;
    task.mUnverifiable = _false;
    _bool queued = _false;
    if (task.mDataStream != _null && !IsZero(content))
        queued = task.mDataStream->CheckChecksum(&content, _false, &task.mAsyncFlag);
    else if (task.mDataStream != _null && !task.HashUnknown())
        queued = task.mDataStream->CheckChecksum(&task.mHash, _true, &task.mAsyncFlag);
    else
        task.mUnverifiable = _true;
    if (!queued)
        task.mAsyncFlag = IResourceManager::_ASYNC_DONE_FALSE;
    mCheckList.Append(&task);
}

namespace
{

// "folder\name" with a target folder, else the stored name.
String StoredPath(const BTTask& task)
{
    if (task.mTargetFolder.Length() == 0)
        return task.mRealName;
    String path;
    path.Format(L"%.1023s", (task.mTargetFolder + L"\\" + task.mRealName).Text());
    return path;
}

}

void BTTaskManager::StoreTask(BTTask& task)
{
    IResourceManager* resources = mHost.GetResources();
    const String path = StoredPath(task);
    ScopedLock lock(mListsLock);
    task.mRefCount++;
    _bool begun = _false;
    if (resources != _null && task.mSize != 0)
    {
        task.mAsyncFlag = 0;
        begun = resources->SaveResourceStream(path, task.mDataStream, &task.mAsyncFlag);
    }
    else if (resources != _null)
    {
        begun = resources->SaveResourceData(path, _null, 0, &task.mHash);
        task.mAsyncFlag = begun ? IResourceManager::_ASYNC_DONE_TRUE : IResourceManager::_ASYNC_DONE_FALSE;
    }
    // A store that never began gets no flag from the I/O thread.
    if (!begun)
        task.mAsyncFlag = IResourceManager::_ASYNC_DONE_FALSE;
    mStoreList.Append(&task);
}

void BTTaskManager::ProcessCompletions()
{
    Array<String> resumed(2, 2);
    {
        ScopedLock lock(mListsLock);
        RetryStoresForSpace();
        ProcessStoreList();
        ProcessCheckList();
        resumed = mResumedProducts;
        mResumedProducts.RemoveAll();
    }
    for (_dword i = 0; i < resumed.Number(); i++)
        ResumeRequests(resumed[i]);
}

void BTTaskManager::TakeFinishedCompletions()
{
    if (HasFinishedCompletion())
        ProcessCompletions();
}

_bool BTTaskManager::HasFinishedCompletion()
{
    ScopedLock lock(mListsLock);
    for (_dword i = 0; i < mStoreList.Number(); i++)
        if (mStoreList[i]->mAsyncFlag != 0)
            return _true;
    for (_dword i = 0; i < mCheckList.Number(); i++)
        if (mCheckList[i]->mAsyncFlag != 0)
            return _true;
    return _false;
}

void BTTaskManager::FlushCompletions()
{
    ScopedLock lock(mListsLock);
    while (mStoreList.Number() > 0 || mCheckList.Number() > 0)
    {
        ProcessCompletions();
        if (mStoreList.Number() > 0 || mCheckList.Number() > 0)
            ::SleepEx(_FLUSH_SLEEP_MS, TRUE);
    }
}

_dword BTTaskManager::GetCompletionNumber()
{
    ScopedLock lock(mListsLock);
    return mStoreList.Number() + mCheckList.Number();
}

_bool BTTaskManager::IsStoring(const BTTask& task)
{
    ScopedLock lock(mListsLock);
    for (_dword i = 0; i < mStoreList.Number(); i++)
        if (mStoreList[i] == &task)
            return _true;
    return _false;
}

_dword BTTaskManager::GetSpaceWaitNumber()
{
    ScopedLock lock(mListsLock);
    return mSpaceWait.GetWaitingNumber();
}

// Tasks may be released from inside the loop: each leaves its list first.
void BTTaskManager::ProcessStoreList()
{
    for (_dword i = 0; i < mStoreList.Number();)
    {
        BTTask& task = *mStoreList[i];
        if (task.mAsyncFlag == 0)
        {
            i++;
            continue;
        }
        mStoreList.Remove(i);
        if (task.mAsyncFlag == IResourceManager::_ASYNC_DONE_TRUE)
            OnStored(task);
        else
            OnStoreFailed(task);
    }
}

void BTTaskManager::ProcessCheckList()
{
    for (_dword i = 0; i < mCheckList.Number();)
    {
        BTTask& task = *mCheckList[i];
        if (task.mAsyncFlag == 0)
        {
            i++;
            continue;
        }
        mCheckList.Remove(i);
        if (task.mAsyncFlag == IResourceManager::_ASYNC_DONE_TRUE)
        {
            mBadData.CountSuccess(task.mContributors);
            StoreTask(task);
            task.mRefCount--;
        }
        else if (task.mUnverifiable)
            OnUnverifiable(task);
        else
            OnBadFile(task);
    }
}

void BTTaskManager::OnStored(BTTask& task)
{
    Trace::Print(L"[BT] Stored %s\r\n", TraceText(task.mRealName).Get());
    if (task.mDataStream != _null)
        task.mDataStream->Destroy(1);
    task.mDataStream = _null;
    task.mStoreFailures = 0;
    {
        ScopedLock chunks(mChunkLock);
        task.ReleaseTransfer();
    }
    EndSpaceWait(task);
    FinishTask(task);
    mHost.OnFileStored(task);
    DropCompletionReference(task);
}

// The stream is kept for another try; after the last one the file is
// downloaded again from the start. A disk without room makes the file wait
// instead: fetching it again could not help.
void BTTaskManager::OnStoreFailed(BTTask& task)
{
    if (DiskSpace::TakeSpaceFailure(&task.mAsyncFlag))
        return WaitForSpace(task);
    Trace::PrintError(L"[BT] Store of %s failed\r\n", TraceText(task.mRealName).Get());
    EndSpaceWait(task);
    if (++task.mStoreFailures < _STORE_ATTEMPTS)
    {
        StoreTask(task);
        task.mRefCount--;
        return;
    }
    task.mStoreFailures = 0;
    if (task.mRefCount <= 1 || task.mSize == 0)
        return DropCompletionReference(task);
    task.mRefCount--;
    RestartFile(task);
}

void BTTaskManager::OnBadFile(BTTask& task)
{
    Trace::PrintError(L"[BT] Download Bad File %s\r\n", TraceText(task.mRealName).Get());
    CountBadSenders(task);
    if (task.mRefCount <= 1)
    {
        task.mRefCount = 1;
        ReleaseTask(task.mID);
        return;
    }
    task.mRefCount--;
    task.mBadFile = 1;
    RestartFile(task);
}

// Nothing can tell good bytes from bad ones: the file is neither stored nor
// downloaded again, and its owner sees it never completes.
void BTTaskManager::OnUnverifiable(BTTask& task)
{
    Trace::PrintError(L"[BT] No checksum for %s, not stored\r\n", TraceText(task.mRealName).Get());
    if (IsActive(task))
        Deactivate(task);
    task.mProgress = 0.0f;
    DropCompletionReference(task);
}

void BTTaskManager::DropCompletionReference(BTTask& task)
{
    if (task.mRefCount > 1)
        task.mRefCount--;
    else
        ReleaseTask(task.mID);
}

void BTTaskManager::RestartFile(BTTask& task)
{
    {
        ScopedLock lock(mChunkLock);
        task.mChunks.Clear();
        task.mSharers.Clear();
        task.mRequestedPeers.Clear();
        task.mContributors.Clear();
        task.mSource = 0;
        task.mSilentSource = 0;
        task.mLANSharers = 0;
        task.mTrackerRequested = 0;
        task.ResetChunks();
    }
    mHost.SendTrackerRequest(task, 4);
    if (!IsActive(task))
        StartTask(task);
}

void BTTaskManager::CountBadSenders(BTTask& task)
{
    Array<Address> offenders(4, 4);
    mBadData.CountFailure(task.mContributors, offenders);
    for (_dword i = 0; i < offenders.Number(); i++)
    {
        Trace::PrintError(L"[BT] Peer %s sent data of bad files, black-listed\r\n",
                          AddressText(offenders[i]).Get());
        mHost.BlackListPeer(offenders[i]);
    }
}

}

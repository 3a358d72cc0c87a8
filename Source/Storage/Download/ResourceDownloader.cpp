/*
 * Creates, publishes and tears down the downloader, and holds the lookups that turn a task id into
 * an index or object. The constructor hooks the file downloader's background callbacks; the
 * destructor stops the worker before it frees what the worker uses. Tags are kept as a sorted set
 * beside the task list.
 */
#include "Source/Storage/Download/ResourceDownloader.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/FileDownloaderLock.h"
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"

namespace Tessik
{

namespace
{

const _char* const _REGISTRY_NAME = L"TessikResourceDownloader";

}

IResourceDownloader* CreateResourceDownloader(IFileDownloader* fileDownloader)
{
    // With an instance already published, the given fileDownloader is neither kept nor released
    // here.
    if (IResourceDownloader* published = GetResourceDownloaderSingleton())
        return published;
    ResourceDownloader* downloader = new ResourceDownloader(fileDownloader);
    SingletonProxy::SetSingleton(static_cast<IResourceDownloader*>(downloader), _REGISTRY_NAME);
    Trace::Print(L"[KL] ResourceDownloader Created\r\n");
    return downloader;
}

ResourceDownloader::ResourceDownloader(IFileDownloader* fileDownloader)
    : mFileDownloader(fileDownloader), mNextID(1), mAutoBytes(0), mAutoFiles(0), mAllPaused(0), mAutoDownload(0),
      mTasks(20, 10), mTags(20, 10), mUpdate(0), mTaskLock(_true), mOwnNetworkLock(_true),
      mStopping(_false)
{
    if (mFileDownloader == _null)
        return;
    mFileDownloader->SetBackgroundDownloadedCallback(&ResourceDownloader::OnTaskActivated);
    mFileDownloader->SetBackgroundCheckedCallback(&ResourceDownloader::OnFileDownloaded);
}

ResourceDownloader::~ResourceDownloader()
{
    // Set before Close so that a waiting worker gives up; the tasks it may be using are deleted
    // only after Close.
    mStopping = _true;
    mWorker.Close();
    if (mFileDownloader != _null)
        mFileDownloader->Release();
    mFileDownloader = _null;
    for (_dword index = 0; index < mTasks.Number(); index++)
        delete mTasks[index];
    mTasks.Clear();
    // Another instance may be the published one, and its entry must stay.
    if (GetResourceDownloaderSingleton() == this)
        SingletonProxy::SetSingleton(_null, _REGISTRY_NAME);
}

void ResourceDownloader::DeleteSingleton(_dword flags)
{
    // Bit 0 asks for the memory to be freed as well; without it only the destructor runs and the
    // storage stays with the caller.
    if ((flags & 1) != 0)
        delete this;
    else
        this->~ResourceDownloader();
}

_dword ResourceDownloader::Update(_dword elapsed)
{
    return elapsed;
}

ResourceDownloadTask* ResourceDownloader::FindTask(_dword id)
{
    const _dword index = IndexOfTask(id);
    return index == (_dword) -1 ? _null : mTasks[index];
}

_dword ResourceDownloader::IndexOfTask(_dword id) const
{
    // The test comes before the decrement: three tasks are visited as 2, 1, 0, and an empty list
    // skips the body.
    for (_dword index = mTasks.Number(); index-- > 0;)
        if (mTasks[index]->mID == id)
            return index;
    return (_dword) -1;
}

CriticalSection& ResourceDownloader::NetworkLock()
{
    // The answer can change between calls, so enter and leave through the same returned reference.
    CriticalSection* lock = GetFileDownloaderLock();
    return lock != _null ? *lock : mOwnNetworkLock;
}

void ResourceDownloader::AddTag(_dword value)
{
    // Ascending order is what HasTag's search relies on; the check keeps values distinct.
    if (!HasTag(value))
        mTags.InsertAscending(value);
}

_bool ResourceDownloader::HasTag(_dword value)
{
    return mTags.SearchAscending(value).Valid();
}

_dword ResourceDownloader::GetDownloadTaskNumber()
{
    return mTasks.Number();
}

_dword ResourceDownloader::GetDownloadTaskCount()
{
    return mTasks.Number();
}

_dword ResourceDownloader::GetDownloadTaskIndex(_dword id)
{
    return IndexOfTask(id);
}

}

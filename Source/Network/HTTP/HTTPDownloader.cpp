/*
 * Turns download requests into reference-counted tasks, kept in a pool whose index is the task id,
 * and spreads them over the servers. AddTask is the common path: it checks the name, registers the
 * task, looks in storage and only then queues it. Servers must be added before the downloads they
 * should serve, since a task gets its server once, when it is made.
 */
#include "Source/Network/HTTP/HTTPDownloader.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/HTTP/HTTPDownloaderFactory.h"
#include "Source/Network/HTTP/HTTPRequestName.h"
#include "Source/Network/HTTP/HTTPServer.h"
#include "Source/Network/HTTP/HTTPServerLocation.h"
#include "Source/Network/HTTP/HTTPTask.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <wininet.h>

namespace Tessik
{

namespace
{

const _char* const _AGENT = L"Mozilla/4.0 (compatible; )";

}

IFileDownloader* CreateHTTPDownloader()
{
    return new HTTPDownloader();
}

HTTPDownloader::HTTPDownloader()
    : mConnectedCallback(_null), mDownloadedCallback(_null), mCheckedCallback(_null),
      mBackgroundDownloadedCallback(_null), mBackgroundCheckedCallback(_null), mInternet(_null),
      mTasks(_TASK_SLOTS)
{
    ::InternetAttemptConnect(0);
    mInternet = ::InternetOpenW(_AGENT, INTERNET_OPEN_TYPE_PRECONFIG, _null, _null, 0);
    // 0 is the failure value of AddTask, so no task may get that id. The null entry is why the
    // destructor and ReleaseTask test for null.
    mTasks.Insert(_null, 0);
}

HTTPDownloader::~HTTPDownloader()
{
    if (mInternet != _null)
        ::InternetCloseHandle((HINTERNET) mInternet);
    // Servers go before the pool's task references, so the pool still holds its tasks while the
    // servers are being destroyed.
    for (_dword index = 0; index < mServers.Number(); index++)
        delete mServers[index];
    for (Pool<HTTPTask*>::Iterator task = mTasks.GetHead(); task.Valid(); ++task)
        if (*task != _null)
            (*task)->DropReference();
}

void HTTPDownloader::Release()
{
    delete this;
}

void HTTPDownloader::AddServer(const _char* url)
{
    if (mInternet == _null)
        return;
    const String key = HTTPServerLocation::ServerKey(url);
    for (_dword index = 0; index < mServers.Number(); index++)
        if (mServers[index]->GetHost().EqualsNoCase(key))
            return;
    mServers.Append(new HTTPServer(mInternet, url));
}

_dword HTTPDownloader::DownloadFile(const _char* name, const MD5Code* checksum, _dword size, float** progress)
{
    // A null checksum becomes a default MD5Code, which HTTPFetch::Store takes as nothing to
    // compare.
    return AddTask(name, checksum != _null ? *checksum : MD5Code(), size, progress);
}

_dword HTTPDownloader::DownloadResource(const _char* name, float** progress)
{
    return AddTask(name, MD5Code(), (_dword) -1, progress);
}

_dword HTTPDownloader::AddTask(StringPtr name, const MD5Code& checksum, _dword size, float** progress)
{
    String taskName;
    if (!HTTPRequestName::MakeTaskName(name, taskName))
        return 0;
    // The server is asked for taskName, but storage is searched and written under the lower-case
    // form of the name as given.
    String storageName(name);
    storageName.Lowercase();
    HTTPTask* task = new HTTPTask(taskName, storageName, checksum, size);
    const _dword id = mTasks.Add(task);
    if (id == Pool<HTTPTask*>::_INDEX_NONE)
    {
        task->DropReference();
        return 0;
    }
    // The pointer leads into the task itself, so the caller must stop reading it once it has
    // released the task.
    if (progress != _null)
        *progress = task->GetProgress();
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    TESSIK_ASSERT( resourcemanager != _null );
    if (resourcemanager != _null && resourcemanager->SearchResource(storageName, _null, _null))
    {
        task->SetProgress(1.0f);
        return id;
    }
    if (HTTPServer* server = LeastBusyServer())
        server->Enqueue(task);
    return id;
}

HTTPServer* HTTPDownloader::LeastBusyServer()
{
    // A null chosen lets the first server in whatever its queue; fewest starts at 0 and nothing
    // could be below it. Queues of 3, 1 and 1 give the second server.
    HTTPServer* chosen = _null;
    _dword fewest = 0;
    for (_dword index = 0; index < mServers.Number(); index++)
    {
        const _dword queued = mServers[index]->GetQueueNumber();
        if (chosen == _null || queued < fewest)
        {
            chosen = mServers[index];
            fewest = queued;
        }
    }
    return chosen;
}

_bool HTTPDownloader::ReleaseTask(_dword id)
{
    // The range is tested before the pool is asked, and id 0 fails on its null entry.
    if (id >= mTasks.Size() || !mTasks.Contains(id) || mTasks[id] == _null)
        return _false;
    HTTPTask* task = mTasks[id];
    mTasks.Remove(id);
    task->DropReference();
    return _true;
}

}

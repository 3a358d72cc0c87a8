// The files of download tasks: one by name, or every needed manifest entry.
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/PathValidator.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IFileDownloader.h"
#include "Source/Storage/Download/ResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

namespace
{

// What AddManifestFiles hands each manifest entry.
struct ManifestFilesWalk
{
    ResourceDownloader* mDownloader;
    _dword mTask;
    // An empty text excludes nothing; AddManifestEntry checks the length before it searches.
    StringPtr mExcluded;
    _bool mDeleteStale;
};

// The length is tested first because length - 1 would wrap around for an empty name.
_bool EndsInSeparator(StringPtr name)
{
    const _dword length = name.Length();
    return length > 0 && (name[length - 1] == L'\\' || name[length - 1] == L'/');
}

_bool AddManifestEntry(const _char* realName, const _char* logicName, _dword size, const MD5Code* checksum,
                       const MD5Code*, _dword, _dword needed, void* user1, void*)
{
    const ManifestFilesWalk& walk = *(const ManifestFilesWalk*) user1;
    // The excluded text may stand anywhere in the logic name: with "abc", an entry called "xabcy"
    // is left out. IndexOf answers (_dword) -1 when the text does not occur.
    if (needed != 0 && (walk.mExcluded.Length() == 0 || StringPtr(logicName).IndexOf(walk.mExcluded) == (_dword) -1))
        walk.mDownloader->AddDownloadFile(walk.mTask, realName, checksum, size, walk.mDeleteStale);
    return _true;
}

_bool DeleteInvalidEntry(const _char* realName, const _char*, _dword, const MD5Code* checksum, const MD5Code*,
                         _dword, _dword, void* user1, void*)
{
    IResourceManager* resourcemanager = (IResourceManager*) user1;
    MD5Code stored;
    // An entry that is absent locally is left alone; a stored copy goes when its checksum differs
    // from the manifest's.
    if (resourcemanager->SearchResource(realName, _null, &stored) && stored != *checksum)
        resourcemanager->DeleteResource(realName);
    return _true;
}

}

// True also covers the cases with nothing to fetch: an empty name, a folder name, no file
// downloader, or a file the task already has. False means an unsafe name, an unknown task, no
// resource manager or a refused download.
_bool ResourceDownloader::AddDownloadFile(_dword id, const _char* name, const MD5Code* checksum, _dword size,
                                          _bool deleteStale)
{
    const StringPtr given(name);
    if (given.Length() == 0 || EndsInSeparator(given) || mFileDownloader == _null)
        return _true;
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    if (resourcemanager == _null || !PathValidator::IsSafeName(given))
        return _false;
    String path(given);
    path.Lowercase();
    ResourceDownloadTask* task = FindTask(id);
    if (task == _null)
        return _false;
    // The path is lower-cased before this test, so names that differ only in case count as one
    // file. A task with the insertion-order flag skips the test and may hold a file twice.
    if ((task->mFlags & _FLAG_INSERTION_ORDER) == 0 && task->HasFile(path))
        return _true;
    const MD5Code wanted = checksum != _null ? *checksum : MD5Code();
    MD5Code stored;
    if (deleteStale && resourcemanager->SearchResource(path, _null, &stored) && stored != wanted)
        resourcemanager->DeleteResource(path);
    ResourceDownloadTask::File file = { path, 0, size, _null };
    file.mTask = mFileDownloader->DownloadFile(path, &wanted, size, &file.mProgress);
    // Task 0 means the download was refused; the task keeps its files, progress and state.
    if (file.mTask == 0)
        return _false;
    task->AddFile(file);
    Restart(*task, _false);
    return _true;
}

void ResourceDownloader::AddDownloadFileByName(_dword id, const _char* name)
{
    AddDownloadFile(id, name, _null, (_dword) -1, _false);
}

// True tells that the walk ran, not that each entry was accepted, since AddManifestEntry drops the
// result of AddDownloadFile.
_bool ResourceDownloader::AddManifestFiles(_dword id, const _char* excluded, _bool deleteStale)
{
    if (id == 0)
        return _false;
    if (mFileDownloader == _null)
        return _true;
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    if (resourcemanager == _null)
        return _false;
    ScopedLock lock(NetworkLock());
    ResourceDownloadTask* downloadtask = FindTask(id);
    TESSIK_ASSERT( downloadtask != _null );
    if (downloadtask == _null)
        return _false;
    ManifestFilesWalk walk = { this, id, StringPtr(excluded), deleteStale };
    resourcemanager->SetSearchRootArchives(_false);
    resourcemanager->EnumerateManifest(&AddManifestEntry, &walk, _null, _null);
    resourcemanager->SetSearchRootArchives(_true);
    // Needed even when no entry was added: a task without files then counts as complete at its
    // next effective poll.
    Restart(*downloadtask, _false);
    return _true;
}

void ResourceDownloader::DeleteInvalidResources()
{
    IResourceManager* resourcemanager = GetResourceManagerSingleton();
    if (resourcemanager == _null)
        return;
    resourcemanager->SetSearchRootArchives(_false);
    resourcemanager->EnumerateManifest(&DeleteInvalidEntry, resourcemanager, _null, _null);
    resourcemanager->SetSearchRootArchives(_true);
}

}

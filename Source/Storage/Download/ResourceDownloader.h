// Tessik::ResourceDownloader: the resource downloader over one file
// downloader (see IResourceDownloader). The shell thread calls it; the worker
// runs completion calls and preloading; the file downloader's background
// file-ready call arrives on the thread that holds the network manager's lock.
// Lock order: network manager, storage, then the task lock.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/Threads/Thread.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "Source/Storage/Download/ResourceDownloadTask.h"

namespace Tessik
{

class IFileDownloader;
class IResourceCache;
class IResourceManager;

class ResourceDownloader final : public IResourceDownloader
{
public:
    enum
    {
        _POLL_INTERVAL       = 100,
        _WORKER_INTERVAL     = 100,
        _DEFERRED_SLICE      = 50,
        _AUTO_BYTES_LIMIT    = 0x80000,
        _AUTO_FILES_LIMIT    = 2,
    };

    // Around fileDownloader (owned; may be null): its background file-ready
    // call feeds the automatic download.
    explicit ResourceDownloader(IFileDownloader* fileDownloader);

    void DeleteSingleton(_dword flags) override;
    _dword Update(_dword elapsed) override;
    void AddServer(const _char* address) override;
    const _char* GetCurrentServer() override;
    _dword CreateDownloadTask(const _char* name, _bool start, _dword flags) override;
    _bool ReleaseDownloadTask(_dword id) override;
    _bool PauseDownloadTask(_dword id) override;
    _bool ResumeDownloadTask(_dword id) override;
    _bool AddPreloadGroup(_dword id, const DownloadPreloadGroup* group) override;
    void ClearPreloadGroups(_dword id) override;
    _bool AddCallback(_dword id, const DownloadTaskCallback* callback) override;
    void ClearCallbacks(_dword id) override;
    void SetMinimumTime(_dword id, _dword ms) override;
    _bool AddDownloadFile(_dword id, const _char* name, const MD5Code* checksum, _dword size,
                          _bool deleteStale) override;
    void AddDownloadFileByName(_dword id, const _char* name) override;
    void ReleaseAllDownloadTasks() override;
    _bool IsAllPaused() override;
    void PauseAll() override;
    void ResumeAll() override;
    void DeleteInvalidResources() override;
    _bool AddManifestFiles(_dword id, const _char* excluded, _bool deleteStale) override;
    void SetAutoDownload(_dword value) override;
    _dword GetAutoDownload() override;
    void SetMaxDownloadSpeed(int bytes) override;
    void SetMaxUploadSpeed(int bytes) override;
    void AddTag(_dword value) override;
    _bool HasTag(_dword value) override;
    _dword GetDownloadTaskNumber() override;
    _dword GetDownloadTaskIndex(_dword id) override;
    _bool GetDownloadTaskState(_dword index, DownloadTaskState* state, _bool runCompletion) override;
    _bool GetDownloadFileState(_dword index, _dword file, DownloadFileState* state) override;
    _bool GetDownloadFilePeer(_dword index, _dword file, _dword n, DownloadFilePeer* peer) override;
    _dword GetDownloadBytes(_dword seconds) override;
    float GetDownloadSpeed(_dword seconds) override;
    _dword GetUploadBytes(_dword seconds) override;
    float GetUploadSpeed(_dword seconds) override;
    _dword GetTotalDownloadBytes() override;
    float GetAverageDownloadSpeed() override;
    _dword GetTotalUploadBytes() override;
    float GetAverageUploadSpeed() override;
    _dword GetOutgoingPeerNumber() override;
    _dword GetIncomingPeerNumber() override;
    _dword GetDownloadTaskCount() override;
    _dword GetTaskNumber() override;
    void SetMountPrefix(const _char* product) override;
    _bool RequestGameMainManifest(const _char* product, const _char* version) override;
    _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear) override;

private:
    // How far an automatic-download walk goes.
    enum OfferLimit
    {
        _OFFER_TWO,
        _OFFER_WHILE_FEW_OUTSTANDING,
    };
    struct ManifestWalk;

    ~ResourceDownloader();

    // The task of id, searched from the newest; null when there is none.
    ResourceDownloadTask* FindTask(_dword id);
    _dword IndexOfTask(_dword id) const;
    // The network manager's lock, or one of this downloader without one.
    CriticalSection& NetworkLock();
    void PauseFiles(ResourceDownloadTask& task);
    void ResumeFiles(ResourceDownloadTask& task);
    // Releases the task's files and frees it, or leaves it to the worker.
    void ReleaseTask(_dword index);
    // Waits while a worker call is queued for the task or runs its calls; 1
    // when the task is preloading and the worker is to free it.
    _bool HandOverToWorker(ResourceDownloadTask& task);
    // Restarts a task after a change of its files or completion: state 1,
    // progress 0; with pollNow the next poll works on it at once.
    void Restart(ResourceDownloadTask& task, _bool pollNow);

    // Polling (GetDownloadTaskState).
    // Each returns 1 when it handed the task to the worker.
    _bool DriveTask(ResourceDownloadTask& task, _bool runCompletion);
    _bool StartCompletion(ResourceDownloadTask& task);
    _bool MeasureFiles(ResourceDownloadTask& task, float& progress);
    void RunDeferredCallbacks(ResourceDownloadTask& task, double pollStart);

    // The worker.
    static int WorkerTask(_dword user, _dword argument);
    ResourceDownloadTask* BeginWorker(_dword id);
    _bool RunCallbacks(ResourceDownloadTask& task);
    // Each group's items through the cache by the group's type, its search
    // paths added meanwhile; progress items done over all items, at most
    // 0.999. Stops early when the downloader is destroyed.
    void Preload(ResourceDownloadTask& task, IResourceManager& resourcemanager, IResourceCache& resourcecache);
    void FinishWorker(ResourceDownloadTask& task, _bool deferred, _dword start);
    void SetState(ResourceDownloadTask& task, _dword state, float progress);

    // The automatic download.
    static void OnFileDownloaded(const _char* name, const MD5Code* checksum, _dword size, _dword task);
    static void OnTaskActivated(const _char* name, const MD5Code* checksum, _dword size, _dword task);
    static _bool OfferEntry(const _char* realName, const _char* logicName, _dword size, const MD5Code* checksum,
                            const MD5Code* contentChecksum, _dword flagCode, _dword needed, void* user1,
                            void* user2);
    // Offers the manifest's entries after the last one offered to the
    // background download, walking under the storage lock and again from the
    // start when that entry is gone (the manifest was cleared or changed).
    void OfferAutoEntries(OfferLimit limit);
    _bool WantsMoreAuto(OfferLimit limit, _dword offered) const;
    void FileDownloaded(_dword size, _dword task);

    IFileDownloader* mFileDownloader;
    Thread mWorker;
    _dword mNextID;
    int mAutoBytes;
    _dword mAutoFiles;
    _dword mAllPaused;
    _dword mAutoDownload;
    Array<ResourceDownloadTask*> mTasks;
    Array<_dword> mTags;
    _dword mUpdate;
    // Guards the state and flags of every task (shell thread and worker).
    CriticalSection mTaskLock;
    CriticalSection mOwnNetworkLock;
    String mAutoCursor;
    // Set while the downloader is destroyed: the worker stops waiting.
    volatile _bool mStopping;
};

}

// Tessik::IResourceDownloader: the storage-side face of downloading. The shell
// groups the files it wants into download tasks, polls each task's state and
// progress, and may have callbacks run when a task completes; the files come
// through the file downloader given at creation. Other modules call it by
// slot: the order below is a binary contract (slot 0 is the singleton's
// deleting destructor, one name per slot, plain 32-bit arguments). The shell
// thread calls every operation.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct DownloadFilePeer;
struct DownloadFileState;
struct GameMainManifestInfo;

// A completion call of a download task: (user, argument).
typedef void (*DownloadTaskFunction)(_dword user, _dword argument);

#pragma pack(push, 4)
// A task as GetDownloadTaskState reports it.
struct DownloadTaskState
{
    _dword mID;
    const _char* mName;
    _dword mState;
    _dword mFileNumber;
    float mProgress;
};

// A completion call: deferred ones run on the polling thread, the others on
// the downloader's worker.
struct DownloadTaskCallback
{
    _dword mDeferred;
    DownloadTaskFunction mFunction;
    _dword mUser;
    _dword mArgument;
};
#pragma pack(pop)

static_assert(sizeof(DownloadTaskState) == 20, "task state layout");
static_assert(sizeof(DownloadTaskCallback) == 16, "task callback layout");

// Resources a task preloads when it completes (type 0 to 7, a name, search
// paths and items). Engine-internal: built only by this module's callers.
struct DownloadPreloadGroup
{
    _dword mType;
    String mName;
    Array<String> mSearchPaths;
    Array<String> mItems;
};

class IResourceDownloader : public ISingletonObject
{
public:
    // Task states.
    enum
    {
        _STATE_IDLE        = 0,
        _STATE_DOWNLOADING = 1,
        _STATE_QUEUED      = 2,
        _STATE_PRELOADING  = 3,
        _STATE_DEFERRED    = 4,
        _STATE_DONE        = 5,
    };
    // The creation flag that keeps files in insertion order and allows
    // duplicates.
    enum
    {
        _FLAG_INSERTION_ORDER = 2,
    };

    // Slot 0 (DeleteSingleton): closes the worker, destroys the file
    // downloader, frees every task and clears the published entry.
    // 1: returns elapsed; tasks are driven by GetDownloadTaskState.
    virtual _dword Update(_dword elapsed) = 0;
    // 2, 3: file servers of the file downloader ("" without one).
    virtual void AddServer(const _char* address) = 0;
    virtual const _char* GetCurrentServer() = 0;
    // 4: a new task (state 1 when start, else 0) with the low 16 bits of
    // flags; its id.
    virtual _dword CreateDownloadTask(const _char* name, _bool start, _dword flags) = 0;
    // 5: releases the task's files and frees it (a preloading task is freed by
    // the worker). 1 when the id named a task.
    virtual _bool ReleaseDownloadTask(_dword id) = 0;
    // 6, 7: pause or resume every file of the task; 0 while all are paused.
    virtual _bool PauseDownloadTask(_dword id) = 0;
    virtual _bool ResumeDownloadTask(_dword id) = 0;
    // 8, 9: preload groups run by the worker at completion.
    virtual _bool AddPreloadGroup(_dword id, const DownloadPreloadGroup* group) = 0;
    virtual void ClearPreloadGroups(_dword id) = 0;
    // 10, 11: completion calls.
    virtual _bool AddCallback(_dword id, const DownloadTaskCallback* callback) = 0;
    virtual void ClearCallbacks(_dword id) = 0;
    // 12: the worker does not finish the task earlier than ms after it began.
    virtual void SetMinimumTime(_dword id, _dword ms) = 0;
    // 13: adds name (checksum and size as the manifest gives them; zero and
    // -1: unknown) to the task; with deleteStale a local copy of another
    // checksum is deleted first. 0 for an unsafe name or a refused file.
    virtual _bool AddDownloadFile(_dword id, const _char* name, const MD5Code* checksum, _dword size,
                                  _bool deleteStale) = 0;
    // 14: AddDownloadFile without checksum and size.
    virtual void AddDownloadFileByName(_dword id, const _char* name) = 0;
    // 15: drops the worker's queued calls and releases every task.
    virtual void ReleaseAllDownloadTasks() = 0;
    // 16 to 18: pause and resume of every task.
    virtual _bool IsAllPaused() = 0;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    // 19: deletes every local manifest resource whose checksum differs.
    virtual void DeleteInvalidResources() = 0;
    // 20: adds every needed manifest entry whose name does not hold excluded.
    virtual _bool AddManifestFiles(_dword id, const _char* excluded, _bool deleteStale) = 0;
    // 21, 22: background download of every missing manifest entry (0 off).
    virtual void SetAutoDownload(_dword value) = 0;
    virtual _dword GetAutoDownload() = 0;
    // 23, 24: rate limits of the file downloader.
    virtual void SetMaxDownloadSpeed(int bytes) = 0;
    virtual void SetMaxUploadSpeed(int bytes) = 0;
    // 25, 26: a sorted set of tags.
    virtual void AddTag(_dword value) = 0;
    virtual _bool HasTag(_dword value) = 0;
    // 27, 28: tasks by index.
    virtual _dword GetDownloadTaskNumber() = 0;
    virtual _dword GetDownloadTaskIndex(_dword id) = 0;
    // 29: fills state for the task at index and drives it (at most every
    // 100 ms); with runCompletion its completion calls may start. 1 when index
    // named a task.
    virtual _bool GetDownloadTaskState(_dword index, DownloadTaskState* state, _bool runCompletion) = 0;
    // 30, 31: one file of the task at index, as the file downloader reports it.
    virtual _bool GetDownloadFileState(_dword index, _dword file, DownloadFileState* state) = 0;
    virtual _bool GetDownloadFilePeer(_dword index, _dword file, _dword n, DownloadFilePeer* peer) = 0;
    // 32 to 41 and 43: traffic, peers and tasks of the file downloader (0
    // without one); 42 answers as 27.
    virtual _dword GetDownloadBytes(_dword seconds) = 0;
    virtual float GetDownloadSpeed(_dword seconds) = 0;
    virtual _dword GetUploadBytes(_dword seconds) = 0;
    virtual float GetUploadSpeed(_dword seconds) = 0;
    virtual _dword GetTotalDownloadBytes() = 0;
    virtual float GetAverageDownloadSpeed() = 0;
    virtual _dword GetTotalUploadBytes() = 0;
    virtual float GetAverageUploadSpeed() = 0;
    virtual _dword GetOutgoingPeerNumber() = 0;
    virtual _dword GetIncomingPeerNumber() = 0;
    virtual _dword GetDownloadTaskCount() = 0;
    virtual _dword GetTaskNumber() = 0;
    // 44: the product prefix of the file downloader.
    virtual void SetMountPrefix(const _char* product) = 0;
    // 45, 46: game manifest versions through the file downloader.
    virtual _bool RequestGameMainManifest(const _char* product, const _char* version) = 0;
    virtual _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear) = 0;
};

}

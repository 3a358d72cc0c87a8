// Tessik::ResourceDownloadTask: one download task of the resource downloader:
// its files with the file downloader's progress values, its state and flags,
// its completion calls and preload groups. The resource downloader guards
// state and flags with its task lock (the worker writes them too); the rest
// belongs to the shell thread, the worker reading what does not change while
// it runs.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Storage/Download/IResourceDownloader.h"

namespace Tessik
{

class ResourceDownloadTask
{
public:
    enum
    {
        _FLAG_CREATION       = 0xFFFF,
        _FLAG_PAUSED         = 0x10000,
        // The worker frees the task when it ends.
        _FLAG_FREE_BY_WORKER = 0x20000,
        // A worker call is queued for the task or runs on it.
        _FLAG_WORKER         = 0x40000,
        // The queued worker call has begun.
        _FLAG_WORKER_STARTED = 0x80000,
        // The size counted for a file of unknown size: 1 MiB.
        _UNKNOWN_SIZE_WEIGHT = 1048576,
    };

    struct File
    {
        String mPath;
        _dword mTask;
        _dword mSize;
        float* mProgress;
    };

    ResourceDownloadTask(_dword id, StringPtr name, _bool start, _dword flags);

    // 1 when path (lower-cased) is among the files.
    _bool HasFile(StringPtr path) const;
    // Appends file with the insertion-order flag, else inserts it in path order.
    void AddFile(const File& file);
    // The progress of the files: 1.0 when there are none or every one reports
    // exactly 1.0, else the bytes done over all bytes (unknown sizes count
    // 1 MiB) at most 0.996. The caller holds the lock the progress values
    // are written under.
    float MeasureProgress() const;
    // 1 when completion needs the worker: a preload group or a call that is
    // not deferred.
    _bool NeedsWorker() const;
    _bool HasCompletion() const { return mCallbacks.Number() > 0 || mGroups.Number() > 0; }
    _bool IsPaused() const { return (mFlags & _FLAG_PAUSED) != 0; }

    _dword mID;
    _dword mState;
    _dword mFlags;
    String mName;
    Array<File> mFiles;
    float mProgress;
    _dword mLastPoll;
    _dword mCallbackCursor;
    _dword mMinimumTime;
    Array<DownloadTaskCallback> mCallbacks;
    Array<DownloadPreloadGroup> mGroups;
};

}

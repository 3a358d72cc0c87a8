/*
 * Keeps a task's file list and sums up what its files report. Progress is read live through each
 * file's pointer, weighted by size, and nothing is stored back in the task.
 */
#include "Source/Storage/Download/ResourceDownloadTask.h"

namespace Tessik
{

namespace
{

const float _PROGRESS_BEFORE_COMPLETE = 0.996f;

}

// The mask drops the high bits: flags 0x10002 becomes 2, so a creator cannot preset the paused or
// worker bits.
ResourceDownloadTask::ResourceDownloadTask(_dword id, StringPtr name, _bool start, _dword flags)
    : mID(id), mState(start ? IResourceDownloader::_STATE_DOWNLOADING : IResourceDownloader::_STATE_IDLE),
      mFlags(flags & _FLAG_CREATION), mName(name), mProgress(0.0f), mLastPoll(0), mCallbackCursor(0),
      mMinimumTime(0)
{
}

_bool ResourceDownloadTask::HasFile(StringPtr path) const
{
    for (_dword index = 0; index < mFiles.Number(); index++)
        if (mFiles[index].mPath == path)
            return _true;
    return _false;
}

void ResourceDownloadTask::AddFile(const File& file)
{
    if ((mFlags & IResourceDownloader::_FLAG_INSERTION_ORDER) != 0)
    {
        mFiles.Append(file);
        return;
    }
    _dword index = 0;
    // Stops at the first path that is not smaller, so an equal path goes in before the one already
    // there.
    while (index < mFiles.Number() && StringQuery::Compare(mFiles[index].mPath, file.mPath) < 0)
        index++;
    mFiles.Insert(file, index);
}

float ResourceDownloadTask::MeasureProgress() const
{
    _qword total = 0;
    _qword done = 0;
    _bool complete = _true;
    for (_dword index = 0; index < mFiles.Number(); index++)
    {
        const File& file = mFiles[index];
        const float progress = file.mProgress != _null ? *file.mProgress : 0.0f;
        const _qword size = file.mSize == (_dword) -1 ? (_qword) _UNKNOWN_SIZE_WEIGHT : file.mSize;
        total += size;
        done += (_qword) (progress * (double) size);
        // A file without a progress pointer counts as 0.0 and so keeps the task incomplete.
        complete = complete && progress == 1.0f;
    }
    if (complete)
        return 1.0f;
    // The cap keeps 1.0 for true completion: a finished 100-byte file beside an unfinished empty
    // one gives 100/100, reported as 0.996. A zero total gives 0.0 and avoids the division.
    const float progress = total > 0 ? (float) ((double) done / (double) total) : 0.0f;
    return progress < _PROGRESS_BEFORE_COMPLETE ? progress : _PROGRESS_BEFORE_COMPLETE;
}

_bool ResourceDownloadTask::NeedsWorker() const
{
    if (mGroups.Number() > 0)
        return _true;
    for (_dword index = 0; index < mCallbacks.Number(); index++)
        if (mCallbacks[index].mDeferred == 0)
            return _true;
    return _false;
}

}

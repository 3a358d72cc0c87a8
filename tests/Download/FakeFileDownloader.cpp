/*
 * Acts as a file downloader for tests without transferring anything: it records the requests and
 * hands out task numbers. Foreground and background requests share one list of tasks, and a test
 * sends the result of a background check by calling ReportBackgroundFile.
 */
#include "FakeFileDownloader.h"

#include <algorithm>

namespace DownloadTest
{

_dword FakeFileDownloader::DownloadFile(const _char* name, const Tessik::MD5Code* checksum, _dword size,
                                        float** progress)
{
    const Request request = { name, checksum != nullptr ? *checksum : Tessik::MD5Code(), size };
    // A refused name gets 0 and leaves no trace in the lists.
    if (mRefused.count(name) != 0)
        return 0;
    mDownloads.push_back(request);
    mTasks.push_back(request);
    mProgress.push_back(0.0f);
    // The caller keeps a pointer into mProgress, so that container must not move its elements as
    // it grows.
    if (progress != nullptr)
        *progress = &mProgress.back();
    // Numbers start at 1, which leaves 0 for failure; task n is stored at index n - 1.
    return (_dword) mTasks.size();
}

_dword FakeFileDownloader::DownloadResource(const _char* name, float** progress)
{
    // Recorded like a file with an empty checksum and a size of -1.
    return DownloadFile(name, nullptr, (_dword) -1, progress);
}

_dword FakeFileDownloader::DownloadFileInBackground(const _char* name, const Tessik::MD5Code* checksum,
                                                    _dword size, float**)
{
    const Request request = { name, checksum != nullptr ? *checksum : Tessik::MD5Code(), size };
    mBackground.push_back(request);
    mTasks.push_back(request);
    mProgress.push_back(0.0f);
    return (_dword) mTasks.size();
}

_bool FakeFileDownloader::ReleaseTask(_dword task)
{
    // Only noted: the task stays in the list, so later numbers do not shift.
    mReleased.push_back(task);
    return 1;
}

_bool FakeFileDownloader::PauseTask(_dword task)
{
    mPaused.push_back(task);
    return 1;
}

_bool FakeFileDownloader::ResumeTask(_dword task)
{
    mResumed.push_back(task);
    return 1;
}

_bool FakeFileDownloader::GetTaskInfo(_dword task, Tessik::DownloadFileState* state)
{
    if (task == 0 || task > mTasks.size())
        return 0;
    state->mName = mTasks[task - 1].mName.c_str();
    state->mSize = mTasks[task - 1].mSize;
    state->mSpeed = 0.0f;
    state->mProgress = mProgress[task - 1];
    state->mReserved = 0;
    return 1;
}

void FakeFileDownloader::ReportBackgroundFile(_dword task)
{
    // The number must come from an earlier request, as it is not checked here.
    const Request& request = mTasks[task - 1];
    mBackgroundChecked(request.mName.c_str(), &request.mChecksum, request.mSize, task);
}

}

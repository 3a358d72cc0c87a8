/*
 * Takes the place of the network side in the download tests: it transfers nothing, records what it
 * is asked and lets a test set progress and manifest answers. Accepted foreground and background
 * requests share one numbering, the position in mTasks and mProgress counted from 1, which leaves
 * 0 to mean refused.
 */
#include "tests/Storage/Download/Support/FakeFileDownloader.h"

#include <algorithm>

namespace DownloadTest
{

_dword FakeFileDownloader::DownloadFile(const _char* name, const Tessik::MD5Code* checksum, _dword size,
                                        float** progress)
{
    std::lock_guard<std::mutex> lock(mLock);
    const Request request = { name, checksum != nullptr ? *checksum : Tessik::MD5Code(), size };
    if (mRefused.count(name) != 0)
        return 0;
    mDownloads.push_back(request);
    mTasks.push_back(request);
    mProgress.push_back(0.0f);
    // The caller keeps this pointer and reads later progress through it, so mProgress must be a
    // container that does not move its elements when it grows, as a std::vector would.
    if (progress != nullptr)
        *progress = &mProgress.back();
    return (_dword) mTasks.size();
}

_dword FakeFileDownloader::DownloadResource(const _char* name, float** progress)
{
    // Takes no lock itself, because DownloadFile does and a std::mutex cannot be locked twice by
    // one thread. The size -1 stands for unknown.
    return DownloadFile(name, nullptr, (_dword) -1, progress);
}

_dword FakeFileDownloader::DownloadFileInBackground(const _char* name, const Tessik::MD5Code* checksum,
                                                    _dword size, float**)
{
    std::lock_guard<std::mutex> lock(mLock);
    const Request request = { name, checksum != nullptr ? *checksum : Tessik::MD5Code(), size };
    // Kept apart from mDownloads but numbered with it: after one foreground file, the first
    // background file is task 2. The caller's progress pointer is left unset.
    mBackground.push_back(request);
    mTasks.push_back(request);
    mProgress.push_back(0.0f);
    return (_dword) mTasks.size();
}

_bool FakeFileDownloader::ReleaseTask(_dword task)
{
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
    std::lock_guard<std::mutex> lock(mLock);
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
    // Runs without mLock, so the callback may call methods that take it. task must be a number
    // handed out earlier.
    const Request& request = mTasks[task - 1];
    mBackgroundChecked(request.mName.c_str(), &request.mChecksum, request.mSize, task);
}

_dword FakeFileDownloader::RequestGameMainManifest(const _char*, const _char* version)
{
    std::lock_guard<std::mutex> lock(mLock);
    mManifestRequests.push_back(version);
    const auto answer = mManifestAnswers.find(version);
    // A version with a stored answer is acknowledged at once; otherwise the request waits in
    // mManifestRequests for AnswerManifestRequest. The return value is 9 either way.
    if (answer != mManifestAnswers.end())
        mManifestAcks.push_back(answer->second);
    return 9;
}

_bool FakeFileDownloader::TakeGameMainManifestAck(Tessik::GameMainManifestInfo* info, _bool clear)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mManifestAcks.empty())
        return 0;
    *info = mManifestAcks.front();
    // With clear at 0 the oldest answer is only looked at and comes back on the next call.
    if (clear)
        mManifestAcks.pop_front();
    return 1;
}

void FakeFileDownloader::AnswerManifestRequest(const std::wstring& version, const Tessik::GameMainManifestInfo& record)
{
    std::lock_guard<std::mutex> lock(mLock);
    mManifestAnswers[version] = record;
    // Covers an answer that arrives after its request. However often the version was requested
    // before, one call queues one acknowledgement.
    if (std::find(mManifestRequests.begin(), mManifestRequests.end(), version) != mManifestRequests.end())
        mManifestAcks.push_back(record);
}

std::vector<std::wstring> FakeFileDownloader::ManifestRequests()
{
    std::lock_guard<std::mutex> lock(mLock);
    return mManifestRequests;
}

void FakeFileDownloader::SetProgress(_dword task, float value)
{
    std::lock_guard<std::mutex> lock(mLock);
    mProgress[task - 1] = value;
}

std::vector<std::wstring> FakeFileDownloader::DownloadNames()
{
    std::lock_guard<std::mutex> lock(mLock);
    std::vector<std::wstring> names;
    for (const Request& request : mDownloads)
        names.push_back(request.mName);
    return names;
}

}

// Test support: a file downloader that records what the resource downloader
// asks of it and hands out progress values the test sets.
#pragma once

#include "Source/Storage/Download/GameMainManifestInfo.h"
#include "Source/Storage/Download/IFileDownloader.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace DownloadTest
{

class FakeFileDownloader final : public Tessik::IFileDownloader
{
public:
    struct Request
    {
        std::wstring mName;
        Tessik::MD5Code mChecksum;
        _dword mSize;
    };

    // The progress value of task id (1 and up).
    float& Progress(_dword task) { return mProgress[task - 1]; }
    // The same, and the names asked for so far, from a thread other than the
    // one that drives the resource downloader.
    void SetProgress(_dword task, float value);
    std::vector<std::wstring> DownloadNames();
    // Calls the background file-ready callback as the transport would.
    void ReportBackgroundFile(_dword task);

    std::vector<Request> mDownloads;
    std::vector<Request> mBackground;
    std::vector<_dword> mReleased;
    std::vector<_dword> mPaused;
    std::vector<_dword> mResumed;
    std::set<std::wstring> mRefused;
    std::vector<std::wstring> mServers;
    int mActivationLocks = 0;
    int mActivationUnlocks = 0;
    int mFinishes = 0;
    bool mDestroyed = false;
    Tessik::FileTaskCallback mBackgroundChecked = nullptr;
    Tessik::FileTaskCallback mBackgroundDownloaded = nullptr;

    void Release() override { mDestroyed = true; }
    void SetConnectedCallback(Tessik::FileServerConnectedCallback) override {}
    void SetDownloadedCallback(Tessik::FileTaskCallback) override {}
    void SetCheckedCallback(Tessik::FileTaskCallback) override {}
    void SetBackgroundDownloadedCallback(Tessik::FileTaskCallback function) override
    {
        mBackgroundDownloaded = function;
    }
    void SetBackgroundCheckedCallback(Tessik::FileTaskCallback function) override { mBackgroundChecked = function; }
    void AddServer(const _char* address) override { mServers.push_back(address); }
    const _char* GetCurrentServer() override { return L"tcp://127.0.0.1:7000"; }
    _dword CheckFile(const _char*, const Tessik::MD5Code*, _dword, float**) override { return 0; }
    _dword CheckResource(const _char*, float**) override { return 0; }
    _dword DownloadFile(const _char* name, const Tessik::MD5Code* checksum, _dword size, float** progress) override;
    _dword DownloadResource(const _char* name, float** progress) override;
    _dword DownloadFileInBackground(const _char* name, const Tessik::MD5Code* checksum, _dword size,
                                    float** progress) override;
    _dword DownloadResourceInBackground(const _char*, float**) override { return 0; }
    _bool ReleaseTask(_dword task) override;
    _bool PauseTask(_dword task) override;
    _bool ResumeTask(_dword task) override;
    void SetMaxDownloadSpeed(int bytes) override { mMaxDownload = bytes; }
    void SetMaxUploadSpeed(int) override {}
    void DownloadFinish() override { mFinishes++; }
    void LockTaskActivation() override { mActivationLocks++; }
    void UnlockTaskActivation() override { mActivationUnlocks++; }
    _bool GetTaskInfo(_dword task, Tessik::DownloadFileState* state) override;
    _bool GetTaskPeer(_dword, _dword, Tessik::DownloadFilePeer*) override { return 0; }
    _dword GetDownloadBytes(_dword seconds) override { return seconds * 1000; }
    float GetDownloadSpeed(_dword) override { return mSpeed; }
    _dword GetUploadBytes(_dword) override { return 0; }
    float GetUploadSpeed(_dword) override { return 0.0f; }
    _dword GetTotalDownloadBytes() override { return 0; }
    float GetAverageDownloadSpeed() override { return 0.0f; }
    _dword GetTotalUploadBytes() override { return 0; }
    float GetAverageUploadSpeed() override { return 0.0f; }
    _dword GetOutgoingPeerNumber() override { return mOutgoingPeers; }
    _dword GetIncomingPeerNumber() override { return 0; }
    _dword GetTaskNumber() override { return 77; }
    void SetMountPrefix(const _char*) override {}
    const _char* GetMountPrefix() override { return L""; }
    // Game manifest versions: each request is recorded; a version with an
    // answer (given before or after the request) is answered with its record,
    // the others never. Both sides may run on different threads.
    _dword RequestGameMainManifest(const _char* product, const _char* version) override;
    _bool TakeGameMainManifestAck(Tessik::GameMainManifestInfo* info, _bool clear) override;
    void AnswerManifestRequest(const std::wstring& version, const Tessik::GameMainManifestInfo& record);
    std::vector<std::wstring> ManifestRequests();

    int mMaxDownload = 0;
    // The speed in KiB/s and the outgoing peer links it reports; a test on
    // another thread may change them.
    std::atomic<float> mSpeed{ 2.5f };
    std::atomic<_dword> mOutgoingPeers{ 0 };

private:
    // One progress value per task, at addresses that never move.
    std::deque<float> mProgress;
    std::vector<std::wstring> mNames;
    std::vector<Request> mTasks;
    // Guards the tasks and the manifest versions against a second thread.
    std::mutex mLock;
    std::map<std::wstring, Tessik::GameMainManifestInfo> mManifestAnswers;
    std::vector<std::wstring> mManifestRequests;
    std::deque<Tessik::GameMainManifestInfo> mManifestAcks;
};

}

// Tessik::HTTPDownloader: the file downloader over plain HTTP file servers,
// one worker thread per server. Only adding servers, downloading and
// releasing tasks do work; every other slot answers neutrally, so that a
// caller written for the peer-to-peer downloader runs unchanged. The owner
// calls it from one thread; files are stored in the resource manager under
// the names they were asked for.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Source/Storage/Download/IFileDownloader.h"

namespace Tessik
{

class HTTPServer;
class HTTPTask;

class HTTPDownloader final : public IFileDownloader
{
public:
    enum
    {
        _TASK_SLOTS = 65535,
    };

    // Opens the WinINet internet handle (null when that fails: no server can
    // then be added); pool slot 0 is taken, so task ids start at 1.
    HTTPDownloader();

    void Release() override;
    void SetConnectedCallback(FileServerConnectedCallback function) override;
    void SetDownloadedCallback(FileTaskCallback function) override;
    void SetCheckedCallback(FileTaskCallback function) override;
    void SetBackgroundDownloadedCallback(FileTaskCallback function) override;
    void SetBackgroundCheckedCallback(FileTaskCallback function) override;
    // A new server for url unless one with its host exists (see HTTPServerLocation).
    void AddServer(const _char* url) override;
    const _char* GetCurrentServer() override;
    _dword CheckFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) override;
    _dword CheckResource(const _char* name, float** progress) override;
    // As DownloadResource; the stored file must have checksum (unless zero)
    // and size (unless -1).
    _dword DownloadFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) override;
    // A task for name (0 for an unsafe name or a full pool): done at once when
    // storage holds the name, else queued at the server with the fewest
    // queued tasks (the earlier added on a tie); without a server it never
    // completes.
    _dword DownloadResource(const _char* name, float** progress) override;
    _dword DownloadFileInBackground(const _char* name, const MD5Code* checksum, _dword size,
                                    float** progress) override;
    _dword DownloadResourceInBackground(const _char* name, float** progress) override;
    // Drops the owner's reference; a task still queued or fetched lives until
    // its worker lets go. 0 for an unknown id.
    _bool ReleaseTask(_dword task) override;
    _bool PauseTask(_dword task) override;
    _bool ResumeTask(_dword task) override;
    void SetMaxDownloadSpeed(int bytes) override;
    void SetMaxUploadSpeed(int bytes) override;
    void DownloadFinish() override;
    void LockTaskActivation() override;
    void UnlockTaskActivation() override;
    _bool GetTaskInfo(_dword task, DownloadFileState* state) override;
    _bool GetTaskPeer(_dword task, _dword index, DownloadFilePeer* peer) override;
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
    _dword GetTaskNumber() override;
    void SetMountPrefix(const _char* product) override;
    const _char* GetMountPrefix() override;
    _dword RequestGameMainManifest(const _char* product, const _char* version) override;
    _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _bool clear) override;

private:
    // Closes the internet handle, stops every server, frees every task.
    ~HTTPDownloader();

    _dword AddTask(StringPtr name, const MD5Code& checksum, _dword size, float** progress);
    HTTPServer* LeastBusyServer();

    FileServerConnectedCallback mConnectedCallback;
    FileTaskCallback mDownloadedCallback;
    FileTaskCallback mCheckedCallback;
    FileTaskCallback mBackgroundDownloadedCallback;
    FileTaskCallback mBackgroundCheckedCallback;
    void* mInternet;
    Pool<HTTPTask*> mTasks;
    Array<HTTPServer*> mServers;
};

}

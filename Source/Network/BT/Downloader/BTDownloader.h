// Tessik::BTDownloader: the file downloader over one BT session in the client
// role. It keeps the file servers (trackers), times a connect attempt to each
// on a ping session of its own, connects the BT session to the fastest, logs
// in there and makes it the NAT helper, measures again after a loss, and
// forwards every file operation to the session. Its callbacks come on the
// network thread under the network manager's lock; its own lock guards the
// tracker list and the current-server text.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Downloader/BTTrackerChoice.h"
#include "Source/Storage/Download/IFileDownloader.h"

namespace Tessik
{

class IBTSession;
class INetworkManager;
class INetworkSession;

class BTDownloader final : public IFileDownloader
{
public:
    enum
    {
        _PING_SESSION = 30,
        _PING_CONNECTIONS = 64,
        _PING_TIMEOUT_MS = 2000,
        _LOGIN_MODE_PEER = 2,
        _LOOPBACK_NET = 127,  // the first byte of a loopback IPv4 address
    };

    // A downloader over session (made when the manager has none); null when
    // the ping session cannot be made.
    static BTDownloader* Create(INetworkManager& manager, _dword session, _dword maxconnections);

    void Release() override;
    void SetConnectedCallback(FileServerConnectedCallback function) override;
    // The callback hears that a normal task was activated (its download
    // begins, or it was found), not that a file arrived: the name is kept
    // for callers of the interface.
    void SetDownloadedCallback(FileTaskCallback function) override;
    void SetCheckedCallback(FileTaskCallback function) override;
    // As SetDownloadedCallback, for background tasks.
    void SetBackgroundDownloadedCallback(FileTaskCallback function) override;
    void SetBackgroundCheckedCallback(FileTaskCallback function) override;
    void AddServer(const _char* address) override;
    const _char* GetCurrentServer() override;
    _dword CheckFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) override;
    _dword CheckResource(const _char* name, float** progress) override;
    _dword DownloadFile(const _char* name, const MD5Code* checksum, _dword size, float** progress) override;
    _dword DownloadResource(const _char* name, float** progress) override;
    _dword DownloadFileInBackground(const _char* name, const MD5Code* checksum, _dword size,
                                    float** progress) override;
    _dword DownloadResourceInBackground(const _char* name, float** progress) override;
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

    // The session id that trackers answer under; by default the BT
    // session's own, as every tracker of this system runs its session under
    // the id its clients use. Tests with several sessions in one manager
    // set another.
    void SetTrackerSession(_dword id) { mTrackerSession = id; }
    // Connect attempts made to time trackers so far.
    _dword GetPingNumber() const { return mPings; }
    // The trackers as measured so far (for tests).
    Array<BTTrackerEntry> GetTrackers();
    IBTSession* GetSession() const { return mSession; }

private:
    BTDownloader(INetworkManager& manager, INetworkSession* ping, IBTSession& session);
    ~BTDownloader();

    static CriticalSection& RegistryLock();
    static BTDownloader* Find(_dword session);
    static void OnPingConnected(_dword session, _dword connection);
    static void OnPingFailed(_dword session, _dword connection);
    static void OnTrackerConnected(_dword session, const Address* local, const Address* remote);
    static void OnTrackerLost(_dword session, const Address* local, const Address* remote);
    static void OnTrackerConnectFailed(_dword session, const Address* remote);
    static void OnTaskActivated(_dword session, const _char* name, const MD5Code* hash, _dword size, _dword mode,
                                _dword task);
    static void OnFileReady(_dword session, const _char* name, const MD5Code* hash, _dword size, _dword mode,
                            _dword task);

    void Ping(BTTrackerEntry& entry);
    void PingAll();
    _bool ChooseTracker();
    void MeasuredPing(_dword connection, int latency);
    void TrackerConnected(const Address& remote);
    _dword SampleBytes(const _dword* samples, _dword seconds);

    INetworkManager& mManager;
    FileServerConnectedCallback mConnected;
    FileTaskCallback mActivated;
    FileTaskCallback mChecked;
    FileTaskCallback mBackgroundActivated;
    FileTaskCallback mBackgroundChecked;
    CriticalSection mLock;
    INetworkSession* mPingSession;
    IBTSession* mSession;
    _dword mSessionID;
    _dword mTrackerSession;
    _dword mPings;
    Array<BTTrackerEntry> mTrackers;
    String mCurrentServer;
};

}

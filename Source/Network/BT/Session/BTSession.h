// Tessik::BTSession: one peer-to-peer session: a network session whose
// connections are BT links, grouped by their kind, plus what the peer-to-peer
// distribution keeps per session. Its five session events run inside the
// network manager's lock; the IBTSession slots take the same lock. The
// session's own state is the user callbacks, the budgets read from
// "QLBTConfig.cfg", the owner's options, the protocol id that both the login
// and the tracker role use, the send buffer, the statistics and the mount
// prefix. Each concern keeps its state in a member of its own, to which the
// session hands that concern's events and slots: what the tracker link keeps
// of this client, the uploads and shares, the tasks, the piece delivery, the
// monitor feed, the peers and their links, and the tracker role. They reach
// back into the session only through the faces it implements for them
// (IBTTaskHost, IBTPieceHost, IUploadSession, IBTMonitorSource, the tracker
// role's links) and through its links.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Monitor/BTMonitorFeed.h"
#include "Source/Network/BT/Monitor/IBTMonitorSource.h"
#include "Source/Network/BT/Peers/BTLinkKind.h"
#include "Source/Network/BT/Peers/BTPeers.h"
#include "Source/Network/BT/Session/BTBudgets.h"
#include "Source/Network/BT/Session/BTSendPass.h"
#include "Source/Network/BT/Session/BTSessionOptions.h"
#include "Source/Network/BT/Session/BTStatistics.h"
#include "Source/Network/BT/Session/BTTrackerLinks.h"
#include "Source/Network/BT/Session/BTUserCallbacks.h"
#include "Source/Network/BT/Session/IBTSession.h"
#include "Source/Network/BT/Tasks/BTPieceDelivery.h"
#include "Source/Network/BT/Tasks/BTTaskManager.h"
#include "Source/Network/BT/Tasks/IBTPieceHost.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"
#include "Source/Network/BT/TrackerLink/BTTrackerLinkState.h"
#include "Source/Network/BT/TrackerRole/BTTrackerRoleHost.h"
#include "Source/Network/BT/Uploads/BTUploads.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Storage/Download/GameMainManifestInfo.h"

namespace Tessik
{

class CriticalSection;
struct BTMonitorRows;
class ITrackerRole;
class NetworkManager;
struct BTPeerLink;

class BTSession final : public IBTSession, public NetworkSession, public IBTTaskHost, public IBTPieceHost,
                        public IBTMonitorSource, public IUploadSession
{
public:
    // Decides whether the link of connection reaches a peer of the local
    // network (tests stand in for the transport's subnet test).
    typedef _bool (*LANTest)(BTSession& session, _dword connection);

    // Link kinds: the connection group of each link.
    enum
    {
        _LINK_TRACKER_CLIENT = BTLinkKind::_TRACKER_CLIENT,
        _LINK_TRACKER = BTLinkKind::_TRACKER,
        _LINK_PEER_OUT = BTLinkKind::_PEER_OUT,
        _LINK_PEER_IN = BTLinkKind::_PEER_IN,
    };
    enum
    {
        _DEFAULT_PROTOCOL_ID = 0x42540701,
        _SEND_BUFFER_SIZE = 524305,
        _SECOND = 1000,
        _SLOW_DISPATCH_MS = 500,
        _BUDGET_UNLIMITED = BTBudgets::_UNLIMITED,
        _DEFAULT_PEER_UPLOAD = 102400,
    };

    // A session of id for up to maxconnections links on the manager's
    // sockets, buffers and events; reads the configuration file.
    BTSession(NetworkManager& manager, _dword id, _dword maxconnections);
    // Releases the held data, prints the statistics, then closes the links.
    ~BTSession() override;

    // Creates BT session id in the manager's pool; null when the id is taken
    // or maxconnections is 0. Under the manager's lock.
    static IBTSession* Create(NetworkManager& manager, _dword id, _dword maxconnections);
    // A task call queued from another thread (release, pause or resume).
    void RunTaskCommand(_dword code, _dword task) override;
    // The BT session of id in the manager's pool, or null (also for a session
    // of another kind).
    static BTSession* Find(NetworkManager& manager, _dword id);

    // SessionCore: the BT face of this session.
    IBTSession* GetBTInterface() override { return this; }

    // The path of the configuration file read at construction, empty when
    // none; the budgets in bytes per second (-1 unlimited, 0 none).
    const String& GetConfigPath() const { return mBudgets.GetConfigPath(); }
    int GetMaxDownloadSpeed() const override { return mBudgets.GetDownload(); }
    int GetMaxUploadSpeed() const override { return mBudgets.GetUpload(); }
    // The file data that reaches the downloads: the pieces the download
    // budget holds back and the bytes no task took.
    const BTPieceDelivery& GetDelivery() const { return mDelivery; }
    // The task manager.
    BTTaskManager& GetTaskManager() { return mTaskManager; }

    // The tracker role of this session (made on first use, under the lock;
    // use it under the network manager's lock).
    ITrackerRole& GetTrackerRole();
    // Hosts client links at exactly address (its IPv4 address and type) for
    // logins with protocolid (0: the built-in one); 1 on success.
    _bool HostTrackerAt(_dword protocolid, const Address& address);

    // The peers this session knows and its links to them.
    BTPeers& GetPeers() { return mPeers; }
    // Replaces the local-network test of the links; null restores the
    // transport's.
    void SetLANTest(LANTest test) { mLANTest = test; }

    // IBTTaskHost.
    BTPeerLink* GetPeerLink(_dword connection) override;
    _bool IsLANLink(_dword connection) override;
    _dword GetOutgoingLinkNumber() override;
    void SendChunkRequest(_dword connection, const BTTask& task, _dword offset, _dword length) override;
    IDataStream* CreateTaskStream(const BTTask& task) override;
    void GetPeerAddress(_dword connection, Address& address) override;
    void OnDownloadComplete(BTTask& task) override;
    IResourceManager* GetResources() override;
    void OnFileStored(BTTask& task) override;
    void BlackListPeer(const Address& address) override;

    // IBTPieceHost (GetPeerLink and CreateTaskStream above, IsLinkConnected
    // below). Statistics bookkeeping of file data from or to the link of
    // connection (RecordUpload below).
    void SetLinkTimer(_dword connection, int milliseconds) override;
    _bool AcceptsFileData() override;
    _bool IsDownloadBudgetSpent() override;
    _bool HasDownloadBudgetLeft() override;
    void RecordDownload(_dword connection, _dword bytes) override;
    // Asks the tracker for a task's file with value (the request kind); 1
    // when nothing had to be sent (a game manifest request, a finished task
    // or one already asked for), else the send result.
    _bool SendTrackerRequest(BTTask& task, _dword value) override;
    // The file key of name: mount prefix, colon and name unless the prefix is
    // empty or the name has a colon.
    String MakeFileKey(StringPtr name) const;

    // IUploadSession (IsLANLink above; RegisterGameMainManifest is the slot
    // below).
    _bool IsLinkConnected(_dword connection) override;
    _bool SendPiece(_dword connection, const void* message, _dword size) override;
    void RecordUpload(_dword connection, _dword bytes) override;
    int GetUploadBudget() override { return mBudgets.GetUpload(); }
    _dword GetUploadedThisSecond() override { return mStatistics.mUpSamples[0]; }
    _byte* GetSendBuffer() override { return mSendBuffer; }
    _bool VerifiesUploads() override { return mOptions.VerifiesUploads(); }
    _bool SendToTracker(const void* message, _dword length) override;

    // IBTMonitorSource, each under the network manager's lock: the texts the
    // monitor window shows, and the budgets its Apply button sets (the
    // configuration path to save them to is the result: the file read when
    // the session was made, else a new "QLBTConfig.cfg" in the folder that
    // was current then).
    void CollectMonitorRows(BTMonitorRows& rows) override;
    String ApplyMonitorBudgets(int maxdownload, int maxupload) override;
    // The monitor window handle (an HWND), null until the first toggle.
    void* GetMonitorWindow() const { return mMonitor.GetWindow(); }

    // IBTSession.
    void SetTrackerConnectedCallback(BTTrackerConnectedCallback function) override;
    void SetTrackerLostCallback(BTTrackerLostCallback function) override;
    void SetTrackerConnectFailedCallback(BTTrackerConnectFailedCallback function) override;
    void SetServerMessageCallback(BTServerMessageCallback function) override;
    void SetClientLoginCallback(BTClientLoginCallback function) override;
    void SetClientLogoutCallback(BTClientLogoutCallback function) override;
    void SetShareFileCallback(BTShareFileCallback function) override;
    void SetFileUnsharedCallback(BTFileUnsharedCallback function) override;
    void SetFileSameCallback(BTFileSameCallback function) override;
    void SetFileNotSameCallback(BTFileNotSameCallback function) override;
    void SetTaskActivatedCallback(BTTaskActivatedCallback function) override;
    void SetFileReadyCallback(BTFileReadyCallback function) override;
    void SetSpareCallback(BTSpareCallback function) override;
    void SetPeerRequestCallback(BTPeerRequestCallback function) override;
    void SetReceiveMessageCallback(BTReceiveMessageCallback function) override;
    void SetOptions(_dword holdforcheck, _dword verifydownloads, _dword verifyuploads) override;
    _bool IsTrackerHosting() override;
    _bool HostTracker(_dword protocolid, const Address* address) override;
    void StopTracker() override;
    void UnhostTracker(const Address* address) override;
    _bool IsPeerHosting() override;
    _bool Login(_dword protocolid, _dword mode, const Address* address) override;
    _bool LoginAtTrackerAddress(_dword protocolid, _dword mode) override;
    void Logout() override;
    _bool IsTrackerConnected() override;
    _bool ConnectTrackerFrom(const Address* local, const Address* remote, _dword remotesession) override;
    _bool ConnectTracker(const Address* remote, _dword remotesession) override;
    void DisconnectTracker() override;
    _bool AddSeeder(const Address* address, _dword connection) override;
    _bool RemoveSeeder(const Address* address) override;
    _bool SetUserName(const _char* name) override;
    _bool SearchFile(const _char* name) override;
    _dword ShareGameMainManifests(const _char* archive, const _char* product) override;
    _bool ShareMountedFile(const _char* product, const _char* file) override;
    _bool ShareFile(const _char* product, const _char* name, const MD5Code* hash, _dword size) override;
    _bool ShareResource(const _char* product, const _char* name) override;
    _bool ShareAllResources(const _char* product, const _char* archive, _dword count) override;
    _bool UnshareFile(const _char* name, const MD5Code* hash, _dword allowotherseeder) override;
    _bool UnshareResource(const _char* name, _dword allowotherseeder) override;
    _bool UnshareAllResources(const _char* archive, _dword allowotherseeder) override;
    _dword Reserved40(_dword, _dword) override { return 0; }
    _dword StartCheckFile(const _char* name, const MD5Code* hash, _dword size, float** progress) override;
    _dword StartCheckResource(const _char* name, float** progress) override;
    _dword DownloadFile(const _char* name, const MD5Code* hash, _dword size, _dword mode, float** progress) override;
    _dword DownloadResource(const _char* name, _dword mode, float** progress) override;
    _bool SetTaskName(_dword task, const _char* folder) override;
    _bool ReleaseTask(_dword task) override;
    _bool PauseTask(_dword task) override;
    _bool ResumeTask(_dword task) override;
    void SetMaxDownloadSpeed(int bytes) override;
    void SetMaxUploadSpeed(int bytes) override;
    void DownloadFinish() override;
    void LockTaskActivation() override;
    _dword UnlockTaskActivation() override;
    _dword GetFirstClient() override;
    _dword GetNextClient(_dword connection) override;
    _bool GetClientInfo(_dword connection, ClientInfo* info) override;
    _dword GetSharedFileNumber() override;
    _dword GetSharerNumber(const MD5Code* hash) override;
    _dword GetClientNumber() override;
    _dword GetSharer(const MD5Code* hash, _dword index) override;
    _dword GetTaskNumber() override;
    _dword GetOutgoingPeerNumber() override;
    _bool GetTaskInfo(_dword task, TaskInfo* info) override;
    _dword GetTaskPeer(_dword, _dword, _dword) override { return 0; }
    _dword GetUploadStreamNumber() override;
    _dword GetIncomingPeerNumber() override;
    _dword Reserved67(_dword, _dword) override { return 0; }
    _dword Reserved68(_dword, _dword, _dword) override { return 0; }
    BTStatistics* GetStatistics() override { return &mStatistics; }
    void PrintStatistics() override;
    void ResetStatistics(_dword keeptotals) override;
    void ToggleMonitorWindow() override;
    void RefreshMonitorWindow() override;
    void SetMountPrefix(const _char* prefix) override;
    const String* GetMountPrefix() override;
    _dword RequestGameMainManifest(const _char* product, const _char* selector) override;
    _bool TakeGameMainManifestAck(GameMainManifestInfo* info, _dword take) override;
    _bool RegisterGameMainManifest(const _char* product, const _char* file) override;
    _bool EnableClientInfoLog(_bool on) override;

private:
    friend class BTTrackerLinks;

    // Sends on connection into its buffer, which the update that ends this
    // pass of the network thread (or the next one, called from another
    // thread) flushes.
    _bool SendInPass(_dword connection, const void* data, _dword length);
    // The end of the pass: every link that got a buffered message is flushed.
    void FlushPassLinks();

    // The session events.
    static void OnCreateConnectionCallback(_dword session, _dword connection);
    static void OnDeleteConnectionCallback(_dword session, _dword connection);
    static void OnReceivePacketCallback(_dword session, _dword connection, void* data, _dword length);
    static void OnConnectFailedCallback(_dword session, _dword connection);
    static void OnUpdateCallback(_dword session);
    static BTSession* FromEvent(_dword session);

    // Connection events by link kind.
    void OnConnectionCreated(_dword connection);
    void OnTrackerConnected(_dword connection);
    void OnPeerConnected(_dword connection, _dword kind);
    void OnConnectionDeleted(_dword connection);
    void OnConnectFailed(_dword connection);
    // 1 when the link's close has begun: it is asked and counted no more.
    _bool IsLinkGoing(_dword connection);
    void AskNewPeer(_dword connection);

    // Receiving.
    void OnPacket(_dword connection, const void* data, _dword length);
    void Dispatch(_dword kind, _dword connection, _dword id, const void* data, _dword length);
    void DispatchTrackerLink(_dword connection, _dword id, const void* data, _dword length);
    void DispatchPeerLink(_dword connection, _dword id, const void* data, _dword length);
    void OnServerMessage(_dword connection, const void* data, _dword length);
    void OnServerInfo(_dword connection, const void* data, _dword length);
    void OnShareFile(_dword connection, const void* data, _dword length);
    void OnPeerListMessage(_dword connection, const void* data, _dword length);
    void OnCheckFileAckMessage(_dword connection, const void* data, _dword length);
    void OnManifestAck(_dword connection, const void* data, _dword length);
    void OnResourceCheckReq(_dword connection, const void* data, _dword length);
    void OnResourceCheckAck(_dword connection, const void* data, _dword length);
    void OnPeerList(const BTPeerListMessage& message, BTTask& task);
    void OnCheckFileAck(const MD5Code& hash, BTTask& task, _dword size, _bool same);
    _bool AskPeersForFile(BTTask& task);
    _bool AskForFile(BTTask& task, _dword value, _bool always);

    // Asks for more peers of the mount prefix; force: at once.
    void SendPeersRequest(_bool force);

    // A file of size 0 is complete without any piece.
    void CompleteEmptyTask(BTTask& task);

    // The monitor window.
    String MonitorStatusLine();
    // The peer list: the link and peer counts, a row per connected peer
    // record and seeder of a client, and one per upload-only link.
    void CollectMonitorPeerRows(BTMonitorRows& rows);

    // The per-update tick.
    void Tick();
    void SecondStep(_dword now);
    void SendClientReport(_dword now);
    void RequestChunksOfIdleLinks(_dword now);

    _bool KeepOrHostPeerLinks(const Address& address, _dword mode, Address& announced);
    _bool HostPeerLinks(const Address& address, _dword mode);
    CriticalSection& ManagerLock();
    Address LocalAddressWithHostIP(_dword connection);
    void NotifyTaskActivated(const BTTask& task);
    void NotifyFileReady(const BTTask& task);
    // The local check of a new or pending download: a file in storage is
    // done at once, else the download starts (an empty one is stored).
    void ActivateTask(BTTask& task);
    // Activates the pending tasks of the active set in its service order, for
    // at most a slice of the update.
    void ActivatePendingTasks(_dword start);
    void SendCheckFileReq(const BTTask& task);
    void SendManifestReq(const BTTask& task);
    void RepeatTrackerRequests();
    void ReportSlowDispatch(_dword connection, _dword id, double start);

    NetworkManager& mNetworkManager;
    BTUserCallbacks mUserCallbacks;
    BTBudgets mBudgets;
    BTSessionOptions mOptions;
    _dword mLastTick;
    _dword mProtocolID;
    BTTrackerLinkState mTrackerLink;
    BTUploads mUploads;
    BTTaskManager mTaskManager;
    BTPieceDelivery mDelivery;
    _byte* mSendBuffer;
    BTMonitorFeed mMonitor;
    BTStatistics mStatistics;
    String mMountPrefix;
    BTPeers mPeers;
    BTTrackerLinks mTrackerLinks;
    BTTrackerRoleHost mTrackerRole;
    LANTest mLANTest;
    BTSendPass mSendPass;
};

}

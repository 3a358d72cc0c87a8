// Tessik::BTSession: one peer-to-peer session: a network session whose
// connections are BT links, grouped by their kind, plus what the peer-to-peer
// distribution keeps per session. Its five session events run inside the
// network manager's lock; the IBTSession slots take the same lock. Each part
// with state of its own is an owned member with its own interface: the
// budgets read from "QLBTConfig.cfg" and the owner's options, the tasks and
// the file data held back by the download budget, what the tracker link knows
// of this client, the tracker role, the peer base with the connection
// manager's clocks, the shares and the upload manager, the statistics. The
// session itself keeps the user callbacks, the protocol id that both the
// login and the tracker role use, the mount prefix and the send buffer.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Messages/GameMainManifestInfo.h"
#include "Source/Network/BT/Monitor/BTMonitorFeed.h"
#include "Source/Network/BT/Monitor/IBTMonitorSource.h"
#include "Source/Network/BT/Peers/BTConnectionClocks.h"
#include "Source/Network/BT/Peers/BTPeerAnswer.h"
#include "Source/Network/BT/Peers/BTPeerBase.h"
#include "Source/Network/BT/Session/BTBudgets.h"
#include "Source/Network/BT/Session/BTRequestPace.h"
#include "Source/Network/BT/Session/BTSendPass.h"
#include "Source/Network/BT/Session/BTSessionOptions.h"
#include "Source/Network/BT/Session/BTStatistics.h"
#include "Source/Network/BT/Session/BTTrackerLinks.h"
#include "Source/Network/BT/Session/BTUserCallbacks.h"
#include "Source/Network/BT/Session/IBTSession.h"
#include "Source/Network/BT/Tasks/BTHeldPieces.h"
#include "Source/Network/BT/Tasks/BTTaskManager.h"
#include "Source/Network/BT/Tasks/IBTTaskHost.h"
#include "Source/Network/BT/TrackerLink/BTTrackerLinkState.h"
#include "Source/Network/BT/TrackerRole/BTTrackerRoleHost.h"
#include "Source/Network/BT/Uploads/BTShares.h"
#include "Source/Network/BT/Uploads/UploadManager.h"
#include "Source/Network/Sessions/NetworkSession.h"

namespace Tessik
{

class CriticalSection;
struct BTMonitorRows;
class ITrackerRole;
class NetworkManager;
struct BTPeerLink;

namespace BTMessageParser
{
struct FileDataAck;
template <typename Fixed>
struct WithStringPair;
}

class BTSession final : public IBTSession, public NetworkSession, public IBTTaskHost, public IBTMonitorSource
{
public:
    // Decides whether the link of connection reaches a peer of the local
    // network (tests stand in for the transport's subnet test).
    typedef _bool (*LANTest)(BTSession& session, _dword connection);

    // Link kinds: the connection group of each link.
    enum
    {
        _LINK_TRACKER_CLIENT = 1,  // a client at this session's tracker role
        _LINK_TRACKER = 2,         // this client's tracker link (at most one)
        _LINK_PEER_OUT = 3,        // an outgoing peer link
        _LINK_PEER_IN = 4,         // an incoming peer link
    };
    enum
    {
        _DEFAULT_PROTOCOL_ID = 0x42540701,
        _SEND_BUFFER_SIZE = 524305,
        _REPORT_INTERVAL = 60000,
        _SECOND = 1000,
        _SLOW_DISPATCH_MS = 500,
        _BUDGET_UNLIMITED = BTBudgets::_UNLIMITED,
        _DEFAULT_PEER_UPLOAD = 102400,
        _LINK_TIMER_ALL_RECEIVED = 60000,
        _LINK_TIMER_PARTLY = 30000,
        _PEER_CONNECTING_TIMEOUT = 40000,
        _PEER_LINK_TIMER = 60000,
        _MORE_REQUESTS_BELOW = 0x30000,
        _MAX_PEER_LINKS = 64,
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

    // The session id that this client's peer entries name (10 unless a test
    // runs several sessions in one process).
    void SetOwnRemoteSession(_dword session) { mTrackerLink.SetOwnRemoteSession(session); }
    // This client's entry: public address from the login answer, private
    // address, remote session id; all zero until the answer.
    const PeerEntry& GetOwnEntry() const { return mTrackerLink.GetOwnEntry(); }
    // The path of the configuration file read at construction, empty when
    // none; the budgets in bytes per second (-1 unlimited, 0 none).
    const String& GetConfigPath() const { return mBudgets.GetConfigPath(); }
    int GetMaxDownloadSpeed() const override { return mBudgets.GetDownload(); }
    int GetMaxUploadSpeed() const override { return mBudgets.GetUpload(); }
    // Held file data pieces waiting for the download budget.
    _dword GetHeldDataNumber() const { return mHeldPieces.Number(); }
    // The task manager.
    BTTaskManager& GetTaskManager() { return mTaskManager; }

    // The tracker role of this session (made on first use, under the lock;
    // use it under the network manager's lock).
    ITrackerRole& GetTrackerRole();
    // Hosts client links at exactly address (its IPv4 address and type) for
    // logins with protocolid (0: the built-in one); 1 on success.
    _bool HostTrackerAt(_dword protocolid, const Address& address);


    // The peers this session knows.
    BTPeerBase& GetPeerBase() { return mPeerBase; }
    // Connects an outgoing peer link to entry's peer (on its private address
    // when it shares this client's public address and its private address
    // lies in the own subnet) from the hosted peer-link address; nothing
    // without one. 1 when the connect started.
    _bool ConnectPeer(const PeerEntry& entry);
    // The connection manager: connects more known peers, or drops the
    // slowest; force runs the connect pass before its period.
    void ConnectionManagerStep(_bool force);
    // Replaces the local-network test of the links; null restores the
    // transport's.
    void SetLANTest(LANTest test) { mLANTest = test; }
    // Peer entries on loopback are taken: by tests (every peer of a test runs
    // on loopback), and by the BT downloader while its tracker is on this
    // machine. Off by default.
    void SetAllowLoopbackPeers(_bool allow) { mAllowLoopbackPeers = allow; }
    _bool AllowsLoopbackPeers() const { return mAllowLoopbackPeers; }
    // Bytes of file data that no task took.
    _dword GetRefusedBytes() const { return mRefusedBytes; }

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

    // Hands one received data piece of length bytes at offset to task id;
    // the link of connection must have a peer link record.
    void DeliverFileData(_dword length, _dword task, _dword offset, const _byte* data, _dword connection);
    // Statistics bookkeeping of file data from or to the link of connection.
    void RecordDownload(_dword connection, _dword bytes);
    void RecordUpload(_dword connection, _dword bytes);
    // Asks the tracker for a task's file with value (the request kind); 1
    // when nothing had to be sent (a game manifest request, a finished task
    // or one already asked for), else the send result.
    _bool SendTrackerRequest(BTTask& task, _dword value) override;
    // The file key of name: mount prefix, colon and name unless the prefix is
    // empty or the name has a colon.
    String MakeFileKey(StringPtr name) const;

    // IBTMonitorSource, each under the network manager's lock: the texts the
    // monitor window shows, and the budgets its Apply button sets (the
    // configuration path to save them to is the result, made
    // "QLBTConfig.cfg" when the session had none).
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
    friend class BTUploadLinks;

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
    void FreePeerLink(_dword connection);
    void AskNewPeer(_dword connection);

    // The peer base and the connection manager.
    void RecordOutgoingPeer(_dword connection);
    _bool RecordIncomingPeer(_dword connection);
    BTPeerRecord* FindIncomingPeer(const Address& remote);
    void ReportPeerLinkLost(_dword connection, _dword kind);
    _bool CountPeerConnectFailure(_dword connection, PeerEntry& entry);
    _bool IsSeederLink(_dword connection);
    Address ChoosePeerTarget(const PeerEntry& entry);
    _dword GetPeerLinkNumber();
    void StepPeerSamples(_dword now);
    void ForgetStaleCounts(BTPeerLink& link, _dword kind, _dword now, _bool requests, _bool misses);
    _dword GetConnectPassPeriod();
    void ConnectPass(_dword now, _bool force);
    void DropPass(_dword now);
    void ExpireStep();

    // Receiving.
    void OnPacket(_dword connection, const void* data, _dword length);
    void Dispatch(_dword kind, _dword connection, _dword id, const void* data, _dword length);
    void DispatchTrackerLink(_dword connection, _dword id, const void* data, _dword length);
    void DispatchPeerLink(_dword connection, _dword id, const void* data, _dword length);
    void DropMalformed(_dword connection, _dword id, _dword length);
    void OnServerMessage(_dword connection, const void* data, _dword length);
    void OnServerInfo(_dword connection, const void* data, _dword length);
    void OnShareFile(_dword connection, const void* data, _dword length);
    void OnPeerListMessage(_dword connection, const void* data, _dword length);
    void OnCheckFileAckMessage(_dword connection, const void* data, _dword length);
    void OnManifestAck(_dword connection, const void* data, _dword length);
    void OnFileDataAck(_dword connection, const void* data, _dword length);
    void OnResourceCheckReq(_dword connection, const void* data, _dword length);
    void OnResourceCheckAck(_dword connection, const void* data, _dword length);
    void OnPeerList(const BTPeerListMessage& message, BTTask& task);
    void OnCheckFileAck(const MD5Code& hash, BTTask& task, _dword size, _bool same);
    _bool AskPeersForFile(BTTask& task);
    _bool AskForFile(BTTask& task, _dword value, _bool always);

    // The download budget.
    _bool NextPieceWaits() const;
    void DeliverHeldData();
    void DeliverPiece(_dword connection, const BTMessageParser::FileDataAck& message);
    _bool RefuseUnaskedPiece(_dword length, _dword task, _dword offset, _dword connection);

    // Where the peer exchange and the upload manager join.
    void OnFileDataReq(_dword connection, const void* data, _dword length);
    void OnPeerExchange(_dword connection, _dword id, const void* data, _dword length);
    void OnPeersResponse(_dword connection, const void* data, _dword length);
    void SendPeersRequest(_bool force);

    // Received pieces and started tasks, handed to the task manager.
    void CompleteEmptyTask(BTTask& task);
    void AcceptChunkData(BTTask& task, const _byte* data, _dword offset, _dword length, _dword connection);
    void RequestChunks(_dword connection);
    void StartTask(BTTask& task);

    // Sharing and serving files.
    static _bool ShareEnumerated(const _char* name, _dword number, void* user1, void* user2);
    static _bool ShareManifestEnumerated(const _char* name, _dword number, void* user1, void* user2);
    static _bool UnshareEnumerated(const _char* name, _dword number, void* user1, void* user2);
    const BTSharedName* FindRequestedFile(_dword connection,
                                          const BTMessageParser::WithStringPair<BTFileDataMessage>& message);
    void ProcessUploads();

    // The peer exchange.
    _dword SendToConnected(Array<BTPeerRecord>& records, const void* message, _dword size);
    _bool IsAcceptablePeer(PeerEntry& entry);
    void LearnPeer(const PeerEntry& entry);
    void OnPeersRequest(_dword connection, _dword id, const void* data, _dword length);
    void RequesterFromLink(_dword connection, PeerEntry& requester);
    void SendPeerAnswer(_dword connection, const BTPeerAnswer::Answer& answer);
    void AnswerAsClient(_dword connection, const PeerEntry& requester, _dword wanted);
    void AnswerAsServer(_dword connection, const PeerEntry& requester, _dword wanted, _dword wantedseeders,
                        StringPtr product);
    void OnProductPeersReq(_dword connection, const void* data, _dword length);
    void AnswerProductAsServer(_dword connection, const PeerEntry& requester, _bool acceptable, _dword wanted,
                               StringPtr product);
    void SendProductAnswer(_dword connection, _dword wanted, const BTPeerAnswer::Answer& answer);

    // The monitor window.
    String MonitorStatusLine();
    // The peer list: the link and peer counts, a row per connected peer
    // record and seeder of a client, and one per upload-only link.
    void CollectMonitorPeerRows(BTMonitorRows& rows);

    // The per-update tick.
    void Tick();
    void SecondStep(_dword now);
    void SendClientReport(_dword now);
    void RequestChunksOfIdleLinks();

    // Sending to the tracker link; 0 without one.
    _bool SendToTracker(const void* message, _dword length);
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
    BTTaskManager mTaskManager;
    BTHeldPieces mHeldPieces;
    _byte* mSendBuffer;
    BTStatistics mStatistics;
    String mMountPrefix;
    BTShares mShares;
    UploadManager mUploadManager;
    BTTrackerLinkState mTrackerLink;
    _dword mRefusedBytes;
    BTRequestPace mReportPace;
    BTMonitorFeed mMonitor;
    BTTrackerLinks mTrackerLinks;
    BTTrackerRoleHost mTrackerRole;
    LANTest mLANTest;
    BTRequestPace mPeersRequestPace;
    _bool mAllowLoopbackPeers;
    BTPeerBase mPeerBase;
    BTConnectionClocks mConnectionClocks;
    BTSendPass mSendPass;
};

}

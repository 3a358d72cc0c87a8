// Tessik::NetworkManager: the implementation of Tessik::INetworkManager. It
// owns the completion port and the network thread that polls it (1 ms between
// passes, 20 ms once any session is deferred), the socket table, the pooled
// buffers and operation records, the session pool, the session events with
// their deferred queue, the simulated latency and the process-wide counters.
// Its one recursive lock guards all of it.
#pragma once

#include "Common/Array.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/Threads/Thread.h"
#include "Source/Network/Core/IDistributionFactory.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Helpers/NATHelper.h"
#include "Source/Network/Sessions/AsyncNetworkManager.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionEvents.h"
#include "Source/Network/Sessions/SessionPool.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/OversizedDatagramReport.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

class NetworkManager final : public INetworkManager, public ISessionHost
{
public:
    enum
    {
        _FAST_INTERVAL = 1,          // ms between network passes
        _DEFERRED_INTERVAL = 20,     // ... once a session is deferred
        _BURST_UPDATE_MS = 100,      // a long burst runs the update this often
        _DEFERRED_BURST_MS = 20,     // a pass in deferred mode gives up after this
        _SHUTDOWN_WAIT_MS = 2000,    // for the cancelled operations of closed sockets
    };

    // Starts Winsock, creates the completion port and starts the network
    // thread. Not published: CreateNetworkManager does that.
    NetworkManager();
    // Stops the thread, destroys every session and socket, waits for their
    // cancelled operations, prints the statistic and clears the registry entry
    // when this manager is the published one.
    ~NetworkManager();

    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    void DeleteSingleton(_dword flags) override;
    void ProcessCallbacks(int unused) override;
    void SetTCPAcceptCallback(TCPAcceptCallback function) override;
    void SetTCPConnectCallback(TCPConnectCallback function) override;
    void SetTCPErrorCallback(TCPErrorCallback function) override;
    void SetTCPReceiveCallback(TCPReceiveCallback function) override;
    void SetUDPReceiveCallback(UDPReceiveCallback function) override;
    void SetCreateConnectionCallback(CreateConnectionCallback function, _dword session) override;
    void SetDeleteConnectionCallback(DeleteConnectionCallback function, _dword session) override;
    void SetReceivePacketCallback(ReceivePacketCallback function, _dword session) override;
    void SetLatencyCallback(LatencyCallback function, _dword session) override;
    void SetConnectFailedCallback(ConnectFailedCallback function, _dword session) override;
    void SetUpdateSessionCallback(UpdateSessionCallback function, _dword session) override;
    void SetUpdateCallback(NetworkUpdateCallback function) override;
    Address* ParseAddress(Address* result, _word defaulttype, const String& text) override;
    Address* ResolveAddress(Address* result, _word type, const String& host, _word port) override;
    Address* MakeAddress(Address* result, _word type, _dword ip, _word port) override;
    Address* GetLocalAddress(Address* result, _word type, _word port, int n) override;
    ITCPSocket* CreateTCPSocket(const Address& bindaddress) override;
    void ReleaseTCPSocket(ITCPSocket** socket) override;
    IUDPSocket* CreateUDPSocket(const Address& bindaddress) override;
    void ReleaseUDPSocket(IUDPSocket** socket) override;
    // Sessions of the next layer: until it exists, no session is created here.
    INetworkSession* CreateSession(_dword session, _dword maxconnections) override;
    INetworkSession* GetSession(_dword session) override;
    _dword GetFreeSessionID() override;
    void ReleaseSession(INetworkSession** session) override;
    void SetSessionTransferMode(_dword session, _dword mode) override;
    _dword GetSessionTransferMode(_dword session) override;
    void SetSessionUserData(_dword session, void* data) override;
    void* GetSessionUserData(_dword session) override;
    INetworkSession* SetSessionDeferred(_dword session, _dword flag) override;
    _dword GetSessionDeferred(_dword session) override;
    // Peer-to-peer sessions share the pool and the ids of the others; a BT
    // session is found only as what it is (null for another kind of session).
    IBTSession* CreateBTSession(_dword session, _dword maxconnections) override;
    IBTSession* GetBTSession(_dword session) override;
    void ReleaseBTSession(IBTSession** session) override;
    // The file downloaders of the next layers: absent (null).
    IFileDownloader* CreateBTDownloader(_dword session, _dword maxconnections) override;
    IFileDownloader* CreateHTTPDownloader() override;
    // NAT and agent helpers (NATHelper).
    void SetNATHelper(const Address& address) override;
    _bool OpenNATHelper(const Address& address) override;
    void CloseNATHelper() override;
    void SetAgentHelper(const Address& address) override;
    _bool OpenAgentHelper(const Address& address) override;
    void CloseAgentHelper() override;
    Thread* GetThread() override;
    CriticalSection* GetLock() override;
    void SetLatency(_dword milliseconds) override;
    _dword GetLatency() override;
    NetworkStatistic* GetNetworkStatistic() override;
    void PrintNetworkStatistic() override;
    void ResetNetworkStatistic() override;

    // The engine's own access to the parts (under the manager lock): the
    // sessions' host.
    SocketTable& GetSocketTable() override { return mSockets; }
    SocketIO& GetSocketIO() override { return mSocketIO; }
    NATHelper& GetNATHelper() override { return mNATHelper; }
    BufferManager& GetBufferManager() override { return mBufferManager; }
    SessionPool& GetSessionPool() override { return mSessions; }
    SessionEvents& GetSessionEvents() override { return mEvents; }
    AsyncNetworkManager& GetCommandQueue() override { return mCommands; }
    // Releases session id: inside one of its callbacks it is only marked and
    // destroyed at its next update event, otherwise destroyed now.
    void ReleaseSessionByID(_dword session);
    // UDP receives waiting for their simulated latency.
    _dword GetDelayedNumber() const { return mDelayed.Number(); }
    // 1 once any session was made deferred.
    _dword GetDeferredInUse() const { return mDeferredInUse; }
    // Datagrams dropped because they did not fit a receive buffer.
    const OversizedDatagramReport& GetOversizedDatagrams() const { return mOversizedDatagrams; }

private:
    // A UDP receive held back by the simulated latency.
    struct DelayedCompletion
    {
        _dword mRemaining;
        _dword mSocket;
        _dword mKey;
        _dword mBytes;
        NetworkOperation mOperation;
    };

    static int IOTask(_dword user, _dword argument);
    static int UpdateTask(_dword user, _dword argument);

    // The network thread's passes.
    void ProcessIO();
    void FinishPendingConnects();
    void DrainCompletions();
    void HandleCompletion(NetworkOperation* operation, _dword key, _dword bytes, _bool succeeded, _dword error);
    void CountCompletion(SocketRecord& socket, const NetworkOperation& operation);
    void RepostReceive(const NetworkOperation& finished);
    void Update(_dword now);
    void UpdateSessions();
    void DelayCompletion(const NetworkOperation& operation, _dword key, _dword bytes);
    void RunDelayedCompletions(_dword elapsed);

    // The completion dispatch.
    void ProcessOperation(NetworkOperation* operation, _dword key, _dword bytes);
    void DispatchAccept(NetworkOperation* operation, _dword key);
    void DispatchRawReceive(NetworkOperation* operation, _dword bytes);
    void FinishRawConnect(NetworkOperation* operation, _dword error);
    void ProcessFailure(NetworkOperation* operation, _dword key, _dword error);

    // Shutdown.
    void ReleaseEverything();
    void WaitForCancelledOperations();

    template <typename Wrapper, typename Face>
    Face* OpenRawSocket(const Address& bindaddress);
    template <typename Wrapper, typename Face>
    void ReleaseRawSocket(Face** socket);

    TCPAcceptCallback mTCPAcceptCallback;
    TCPConnectCallback mTCPConnectCallback;
    TCPErrorCallback mTCPErrorCallback;
    TCPReceiveCallback mTCPReceiveCallback;
    UDPReceiveCallback mUDPReceiveCallback;
    NetworkUpdateCallback mUpdateCallback;
    void* mCompletionPort;
    CriticalSection mLock;
    AsyncNetworkManager mCommands;
    NetworkStatistic mNetworkStatistic;
    BufferManager mBufferManager;
    SocketTable mSockets;
    SocketIO mSocketIO;
    NATHelper mNATHelper;
    SessionPool mSessions;
    Thread mThread;
    SessionEvents mEvents;
    Array<DelayedCompletion> mDelayed;
    OversizedDatagramReport mOversizedDatagrams;
    Array<_dword> mUpdateIDs;
    _dword mLastUpdateTime;
    volatile _dword mLatency;
    _dword mDeferredInUse;
    _bool mWinsockStarted;
    IDistributionFactory& mDistribution;
};

}

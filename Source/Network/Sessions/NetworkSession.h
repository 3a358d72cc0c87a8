// Tessik::NetworkSession: the implementation of Tessik::INetworkSession. A
// session owns a pool of up to N connections (connection id = pool slot, never
// 0), hosts peers on sockets through the manager's hosted table, connects out,
// groups its connections, sends to one, a group or all of them at once or
// through each connection's defer buffer, and closes them with a reason. Its
// events go through the manager's session events (SessionCore). Everything
// that touches connections, groups or hosting runs under the manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/Pool.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Connections/Connection.h"
#include "Source/Network/Connections/ConnectionContext.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Sessions/SessionCore.h"
#include "Source/Network/Statistics/NetworkStatistics.h"

namespace Tessik
{

class CriticalSection;
class ISessionHost;
struct SocketRecord;

class NetworkSession : public SessionCore, public INetworkSession, public ConnectionContext
{
public:
    enum
    {
        _FLUSH_INTERVAL_DEFAULT = 100,
        _FLUSH_AT_ONCE = 0,
        _FLUSH_NEVER = 0xFFFFFFFF,
        _STATISTIC_INTERVAL = 1000,
        _STATISTIC_BUCKETS = 10,
        _HOST_BACKLOG = 16,
        _HOST_ACCEPTS = 16,
        _UDP_RECEIVES = 32,
        _ALTERNATE_CONNECTING_TIMEOUT = 20000,
        // Held packets a connection keeps at most, by default.
        _HELD_PACKETS_DEFAULT = 1024,
        _HELD_BYTES_DEFAULT = 4 * 1024 * 1024,
    };

    // Option flags, copied into each new connection.
    enum
    {
        _OPTION_10          = Connection::_FLAG_OPTION10,
        _OPTION_MERGE       = Connection::_FLAG_MERGE,
        _OPTION_UNRELIABLE  = Connection::_FLAG_UNRELIABLE,
        _OPTION_COMPRESSION = Connection::_FLAG_ASK_COMPRESS,
    };

    // A session of id for up to maxconnections connections (asserted "size >
    // 0") on the manager's sockets, buffers and events.
    NetworkSession(ISessionHost& manager, _dword id, _dword maxconnections);
    // Closes every connection without notification and removes the hosting.
    ~NetworkSession() override;

    // Creates session id in the manager's pool; null when the id is taken or
    // maxconnections is 0. Under the manager's lock.
    static INetworkSession* Create(ISessionHost& manager, _dword id, _dword maxconnections);
    // The session of id in the manager's pool, or null.
    static NetworkSession* Find(ISessionHost& manager, _dword id);

    // SessionCore.
    INetworkSession* GetInterface() override { return this; }
    void Update(_dword now) override;
    _bool HasConnection(_dword connection) override { return GetConnection(connection) != _null; }
    void ConnectionEstablished(_dword connection) override;
    void ConnectionEnded(_dword connection) override;
    void CloseAllQuietly() override;
    void PurgeClosedConnections() override;

    // ConnectionContext.
    BufferManager& GetBufferManager() override;
    SocketIO& GetSocketIO() override;
    void OnConnected(Connection& connection) override;
    void OnPayload(Connection& connection, void* data, _dword length, void* buffer) override;
    void OnLatency(Connection& connection, _bool notify) override;
    _bool IsDeferred() override { return mDeferred != 0; }
    _dword GetMaxContentSize() override { return mMaxContentSize; }
    _bool IsTickcountMode() override { return mTickcountMode != 0; }
    _dword GetSessionTickcount() override { return GetTickcount(); }
    void AdoptSessionTickcount(_dword tickcount) override { SetTickcount(tickcount); }
    // In tickcount mode the tick header decides whether the payload is
    // delivered now, after the held packets of its key, or held.
    void DeliverPacket(SessionEvents& events, _dword connection, void* data, _dword length, _dword held,
                       void* buffer) override;

    // INetworkSession.
    _bool Host(const Address& local, _dword group) override;
    void StopHost(_dword group) override;
    void StopHostAddress(const Address& local) override;
    _bool GetHostAddress(_dword group, Address& address) override;
    _bool IsHosting(const Address& local, _dword& group) override;
    _bool ConnectFrom(const Address& local, const Address& remote, _dword group, _dword userdata,
                      _dword remotesession) override;
    _bool Connect(const Address& remote, _dword group, _dword userdata, _dword remotesession) override;
    _dword GetSessionID() override { return SessionCore::GetSessionID(); }
    _dword GetSessionSerial() override { return mSerial; }
    _dword GetLastConnectionID() override { return mLastConnectionID; }
    void SetFlushInterval(_dword milliseconds) override { mFlushInterval = milliseconds; }
    _dword GetFlushInterval() override { return mFlushInterval; }
    _dword GetEstablishedConnectionNumber() override { return mEstablishedNumber; }
    _dword GetConnectionNumber() override { return mConnectionPool.Number() - 1; }
    _dword GetFirstConnection() override;
    _dword GetNextConnection(_dword cid) override;
    _dword GetGroupConnectionNumber(_dword group) override;
    _dword GetGroupFirstConnection(_dword group) override;
    _dword GetGroupNextConnection(_dword cid) override;
    void SetGroupUserData(_dword group, void* data) override;
    void* GetGroupUserData(_dword group) override;
    void SetConnectionGroup(_dword cid, _dword group) override;
    _dword GetConnectionGroup(_dword cid) override;
    void SetConnectionUserData(_dword cid, _dword value) override;
    _dword GetConnectionUserData(_dword cid) override;
    void SetConnectionTimer(_dword cid, int milliseconds) override;
    int GetConnectionTimer(_dword cid) override;
    void SetConnectedTimeout(_dword cid, int milliseconds) override;
    int GetConnectedTimeout(_dword cid) override;
    void SetConnectingTimeout(_dword cid, int milliseconds) override;
    int GetConnectingTimeout(_dword cid) override;
    void SetTransferMode(_dword cid, _dword mode) override;
    _dword GetTransferMode(_dword cid) override;
    _dword GetConnectionSerial(_dword cid) override;
    int GetConnectionLatency(_dword cid) override;
    _dword GetConnectionAge(_dword cid) override;
    _dword GetConnectionPhase(_dword cid) override;
    _dword GetTotalBytesSent(_dword cid) override;
    _dword GetCurrentBytesSent(_dword cid) override;
    float GetAverageSendSpeed(_dword cid) override;
    _dword GetTotalBytesReceived(_dword cid) override;
    _dword GetCurrentBytesReceived(_dword cid) override;
    float GetAverageReceiveSpeed(_dword cid) override;
    _dword GetCloseReason(_dword cid) override;
    const _char* GetCloseReasonText(_dword cid) override;
    void GetLocalAddress(_dword cid, Address& address) override;
    void GetRemoteAddress(_dword cid, Address& address) override;
    _dword GetRemoteSessionID(_dword cid) override;
    _bool IsLANConnection(_dword cid) override;
    // The netmask of the local interface under the link's socket (host
    // order; all ones when none was found).
    _dword GetConnectionNetmask(_dword cid);
    _bool SetAlternateAddress(_dword cid, const Address& address) override;
    _dword FindConnection(const Address& address, _dword group) override;
    void SetTickcountMode(_dword flag) override;
    _dword GetTickcountMode() override;
    void SetTickcount(_dword tickcount) override;
    _dword GetTickcount() override;
    _dword GetReceivedTickcount(_dword cid) override;
    void SetTickValue(_dword cid, _dword value) override;
    _dword GetReceivedTickValue(_dword cid) override;
    void SetTimedValue(_dword key, _dword value, _dword milliseconds) override;
    _dword GetTimedValue(_dword key) override;
    _bool SetTickHeader(_dword cid, _dword holdkey, _dword deliverytick, _dword timedkey) override;
    void SetGroupTickHeader(_dword group, _dword exceptcid, _dword holdkey, _dword deliverytick,
                            _dword timedkey) override;
    void SetBroadcastTickHeader(_dword exceptgroup, _dword exceptcid, _dword holdkey, _dword deliverytick,
                                _dword timedkey) override;
    _bool SendNow(_dword cid, const void* data, _dword length) override;
    _bool Send(_dword cid, const void* data, _dword length) override;
    _bool Flush(_dword cid) override;
    // Flushes cid's deferred payloads now unless its earlier sends are still
    // on their way: an answer to an idle link leaves at once, answers to a
    // busy one gather until it is idle or the flush interval comes.
    _bool FlushIfIdle(_dword cid);
    void SendGroupNow(_dword group, _dword exceptcid, const void* data, _dword length) override;
    void SendGroup(_dword group, _dword exceptcid, const void* data, _dword length) override;
    void FlushGroup(_dword group, _dword exceptcid) override;
    void BroadcastNow(_dword exceptgroup, _dword exceptcid, const void* data, _dword length) override;
    void Broadcast(_dword exceptgroup, _dword exceptcid, const void* data, _dword length) override;
    void FlushBroadcast(_dword exceptgroup, _dword exceptcid) override;
    void SetOption10(_bool flag) override { SetOption(_OPTION_10, flag); }
    void SetCompression(_bool flag) override { SetOption(_OPTION_COMPRESSION, flag); }
    void SetPacketMerging(_bool flag) override { SetOption(_OPTION_MERGE, flag); }
    void SetUnreliable(_bool flag) override { SetOption(_OPTION_UNRELIABLE, flag); }
    _bool SendTimeouts(_dword cid) override;
    void Close(_dword cid, _bool notify) override;
    void CloseGroup(_dword group, _bool notify) override;
    void CloseAll(_bool notify) override;
    _dword GetPacketsSent(_dword seconds) override;
    _dword GetBytesSent(_dword seconds) override;
    _dword GetPacketsReceived(_dword seconds) override;
    _dword GetBytesReceived(_dword seconds) override;
    void AttachMonitor(MonitorWindow* monitor) override;
    INetworkStatistics* GetNetworkStatistics() override { return &mStatistics; }

    // The engine's own access.
    // The live connection of cid, or null.
    Connection* GetConnection(_dword cid);
    // A connection of this session on the socket for a peer at remote; the
    // accept path and the datagram router make their connections here (phase
    // 2 is theirs to set). Null when the pool is full or the kind unknown.
    Connection* CreateConnection(SocketRecord* socket, const Address& local, const Address& remote);
    // The statistics of the session's traffic.
    NetworkStatistics& GetStatistics() { return mStatistics; }
    // Session-wide settings of this engine.
    _dword GetTransferModeSetting() const { return mTransferMode; }
    void SetTransferModeSetting(_dword mode) { mTransferMode = mode; }
    void* GetUserData() const { return mUserData; }
    void SetUserData(void* data) { mUserData = data; }
    // The largest big packet or compressed container a peer may send (1 MiB
    // unless set); a larger one closes its connection as invalid. The same
    // limit holds for sending: a larger payload is refused (0, logged).
    void SetMaxContentSize(_dword bytes) { mMaxContentSize = bytes; }
    // 1 when the session hosts on the socket.
    _bool HasHostingEntry(_dword socket) const;
    // The command queue's gate for an operation of this session (code and ids
    // as queued): 1 when the call was queued for the network thread instead
    // of running here.
    _bool Queued(_dword code, _dword first, _dword second, const void* data, _dword length);
    // The most held packets and bytes each connection keeps (the peer
    // chooses delivery ticks); beyond them the oldest are dropped.
    void SetHeldPacketLimits(_dword number, _dword bytes);
    // An accepted socket that has not named its session yet; it is released
    // when no first packet arrives within the connecting time-out.
    void TrackAccepted(SocketRecord& socket);

private:
    // One group with members.
    struct Group
    {
        Connection* mFirst;     // the most recently joined member
        _dword mMemberCount;
        void* mUserData;
    };

    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    // reader(connection) for the live connection of cid under the lock, or
    // fallback; writer(connection) likewise.
    template <typename Result, typename Reader>
    Result ReadConnection(_dword cid, Result fallback, Reader reader)
    {
        ScopedLock lock(Lock());
        Connection* connection = GetConnection(cid);
        return connection != _null ? (Result) reader(*connection) : fallback;
    }
    template <typename Writer>
    void WriteConnection(_dword cid, Writer writer)
    {
        ScopedLock lock(Lock());
        Connection* connection = GetConnection(cid);
        if (connection != _null)
            writer(*connection);
    }

    void SetOption(_dword option, _bool flag);
    CriticalSection& Lock();
    _dword TakeSlot(Connection* connection);
    void CollectConnections(Array<_dword>& ids);
    void FlushAllDeferred();
    void Drop(_dword cid);
    _bool RetryAlternate(_dword cid, Connection* connection);
    SocketRecord* ChooseSocket(const Address& local, const Address& remote);
    SocketRecord* FindHostedUDPSocket(const Address& local, const Address& remote);
    Connection* NewConnection(SocketRecord* socket, const Address& local, const Address& remote);
    void ReleaseUnused(SocketRecord& socket);
    void DestroyConnection(_dword cid);
    void CloseEverything(_bool notify);
    _bool PostAccepts(SocketRecord& listening);
    void PostReceives(SocketRecord& socket, _dword number);

    // Groups.
    _dword FindGroup(_dword group) const;
    void JoinGroup(Connection& connection);
    void LeaveGroup(Connection& connection);
    static _bool IsMember(const Connection& connection);

    // Group and broadcast sends: the operation for every connected
    // connection of group (or outside exceptgroup) except exceptcid.
    template <typename Operation>
    void ForGroup(_dword group, _dword exceptcid, Operation operation);
    template <typename Operation>
    void ForBroadcast(_dword exceptgroup, _dword exceptcid, Operation operation);

    ISessionHost& mManager;
    _dword mMaxConnections;
    _dword mFlushInterval;
    _dword mLastFlush;
    _dword mLastStatisticStep;
    _dword mOptionFlags;
    _dword mTransferMode;
    _dword mLastConnectionID;
    _dword mEstablishedNumber;
    void* mUserData;
    _dword mSerial;
    _dword mMaxContentSize;
    // An accepted socket waiting for its first packet.
    struct PendingAccept
    {
        _dword mSocket;
        _dword mHandle;
        _dword mTime;
    };

    void ExpireAccepted(_dword now, _bool all);

    // Tickcount mode.
    struct TimedValue
    {
        _dword mKey;
        _dword mValue;
        _dword mRemaining;
    };

    _dword FindTimedValue(_dword key) const;
    void AgeTimedValues(_dword elapsed);
    void ShiftTicks(int delta);
    void HoldPacket(Connection& connection, const TickHeader& header, const void* payload, _dword length);
    void ReleaseHeldByKey(_dword cid, _dword holdkey);
    void ReleaseDueHeld(_dword cid);
    void DeliverReleased(_dword cid, const HeldPacketList::Entry& entry);
    void DeliverDue(SessionEvents& events, Connection& connection, const TickHeader& header, _byte* payload,
                    _dword length, void* buffer);

    _dword mInitSessionTickcount;
    _dword mTickcountMode;
    _dword mHeldPacketLimit;
    _dword mHeldByteLimit;
    Array<TimedValue> mTimedValues;

    // The monitor page: one row of the connected connections' latencies and
    // speeds, filled by the monitor's refresh under the network lock.
    static void OnMonitorRefresh(MonitorWindow& monitor, _dword page);
    static NetworkSession* FindMonitorPageOwner(ISessionHost& manager, MonitorWindow& monitor, _dword page);
    void FillMonitorPage();

    NetworkStatistics mStatistics;
    Pool<Connection*> mConnectionPool;
    Array<Group> mGroupArray;
    Array<PendingAccept> mPendingAccepts;
    MonitorWindow* mMonitor;
    _dword mMonitorPage;
};

}

// The session's life: creation in the manager's pool, its connection pool,
// the periodic update and what its connections ask of it.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionEvents.h"
#include "Source/Network/Sessions/SessionPool.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

namespace
{

// The running number of sessions and connections made in this process; used
// under the network lock.
_dword gRunningSerial = 0;

// Counts up before returning, so the first serial is 1. Sessions and connections draw from the
// same counter, so a session and a connection do not share a number until it wraps. The increment
// is not atomic and relies on the lock.
_dword NextSerial()
{
    return ++gRunningSerial;
}

}

// The pool has one slot more than maxconnections because slot 0 is reserved: a limit of 8 gives 9
// slots and the ids 1 to 8. mLastStatisticStep copies mLastFlush, which works only while
// mLastFlush is declared before it in the class.
NetworkSession::NetworkSession(ISessionHost& manager, _dword id, _dword maxconnections)
    : SessionCore(id), mManager(manager), mMaxConnections(maxconnections), mFlushInterval(_FLUSH_INTERVAL_DEFAULT),
      mLastFlush(Clock::GetTickCount()), mLastStatisticStep(mLastFlush), mOptionFlags(0),
      mTransferMode(Connection::_TRANSFER_MODE_DEFAULT), mLastConnectionID(0), mEstablishedNumber(0),
      mUserData(_null), mSerial(NextSerial()), mMaxContentSize(BigPacketAssembler::_DEFAULT_MAX_CONTENT),
      mInitSessionTickcount(0), mTickcountMode(0), mHeldPacketLimit(_HELD_PACKETS_DEFAULT),
      mHeldByteLimit(_HELD_BYTES_DEFAULT), mTimedValues(20, 10), mStatistics(), mConnectionPool(maxconnections + 1),
      mGroupArray(20, 10), mPendingAccepts(20, 10), mMonitor(_null), mMonitorPage(0)
{
    TESSIK_ASSERT( maxconnections > 0 );
    // The null entry occupies slot 0 for good, so that id 0 can mean no connection.
    // GetConnectionNumber subtracts it, and walks over the pool must skip it.
    mConnectionPool.Insert(_null, 0);
    mStatistics.Initialize(_STATISTIC_INTERVAL, _STATISTIC_BUCKETS);
}

NetworkSession::~NetworkSession()
{
    // The lock belongs to the manager, not to the session, so it can be held until the members are
    // about to go.
    ScopedLock lock(Lock());
    AttachMonitor(_null);
    CloseEverything(_false);
    // With all set the time is not looked at, so 0 will do.
    ExpireAccepted(0, _true);
}

INetworkSession* NetworkSession::Create(ISessionHost& manager, _dword id, _dword maxconnections)
{
    // Held from the check of the id to the insertion, so two callers cannot both find the same id
    // free. It also covers the serial drawn in the constructor.
    ScopedLock lock(*manager.GetLock());
    if (maxconnections == 0 || manager.GetSessionPool().Get(id) != _null)
        return _null;
    NetworkSession* session = new NetworkSession(manager, id, maxconnections);
    if (manager.GetSessionPool().Insert(session))
        return session;
    // The destructor takes the manager's lock again while it is held here, so a thread must be
    // able to enter that lock more than once.
    delete session;
    return _null;
}

// Takes no lock itself, so the caller must hold it. The cast goes back through GetInterface, which
// for a NetworkSession returns the object itself.
NetworkSession* NetworkSession::Find(ISessionHost& manager, _dword id)
{
    SessionCore* core = manager.GetSessionPool().Get(id);
    return core != _null ? static_cast<NetworkSession*>(core->GetInterface()) : _null;
}

CriticalSection& NetworkSession::Lock()
{
    return *mManager.GetLock();
}

BufferManager& NetworkSession::GetBufferManager()
{
    return mManager.GetBufferManager();
}

SocketIO& NetworkSession::GetSocketIO()
{
    return mManager.GetSocketIO();
}

Connection* NetworkSession::GetConnection(_dword cid)
{
    // Id 0 needs its own test, since the pool does contain that slot.
    if (cid == 0 || !mConnectionPool.Contains(cid))
        return _null;
    return mConnectionPool[cid];
}

// Gathers ids instead of pointers, so that a caller can close connections while going through the
// list and look each one up again.
void NetworkSession::CollectConnections(Array<_dword>& ids)
{
    for (Pool<Connection*>::Iterator it = mConnectionPool.GetHead(); it.Valid(); ++it)
        if (it.Index() != 0)
            ids.Append(it.Index());
}

void NetworkSession::SetOption(_dword option, _bool flag)
{
    // Only the session's flags change here; connections get their copy when they are created.
    mOptionFlags = flag ? (mOptionFlags | option) : (mOptionFlags & ~option);
}

// The lowest free slot, so that ids are reused.
_dword NetworkSession::TakeSlot(Connection* connection)
{
    // With ids 1, 2 and 4 in use the next connection gets 3. A result of 0 means that no slot was
    // free or the insertion failed.
    for (_dword cid = 1; cid <= mMaxConnections; cid++)
        if (!mConnectionPool.Contains(cid))
            return mConnectionPool.Insert(connection, cid) ? cid : 0;
    return 0;
}

Connection* NetworkSession::CreateConnection(SocketRecord* socket, const Address& local, const Address& remote)
{
    if (GetConnectionNumber() >= mMaxConnections)
    {
        Trace::Print(L"Create connection failed, max connection number %d\r\n", mMaxConnections);
        return _null;
    }
    Connection* connection = NewConnection(socket, local, remote);
    if (connection == _null)
        return _null;
    connection->mSerial = NextSerial();
    const _dword cid = TakeSlot(connection);
    // Socket references and statistics are touched only after this point, so a failure up to here
    // has just the object to delete.
    if (cid == 0)
    {
        Trace::Print(L"Create connection failed, current connection number %d\r\n", GetConnectionNumber());
        delete connection;
        return _null;
    }
    connection->mLocalSessionID = GetSessionID();
    connection->mRemoteSessionID = GetSessionID();
    connection->mLocalConnectionID = cid;
    connection->mFlags = mOptionFlags;
    connection->mTransferMode = mTransferMode;
    // The reference marks the socket as owned; ExpireAccepted releases only sockets whose count is
    // 0.
    socket->mRefCount++;
    NetworkStatistic& statistic = *mManager.GetNetworkStatistic();
    statistic.mTotalConnectionUsed++;
    // Raises the peak along with the current number: with 4 in use and a peak of 4, a new
    // connection makes both 5.
    if (++statistic.mCurrentConnectionUsed > statistic.mMaxConnectionUsed)
        statistic.mMaxConnectionUsed = statistic.mCurrentConnectionUsed;
    mLastConnectionID = cid;
    return connection;
}

// Only empties the slot and deletes the object; the socket reference and the counters taken in
// CreateConnection are not given back here. cid must not be 0, or the reserved entry would be
// removed.
void NetworkSession::DestroyConnection(_dword cid)
{
    Connection* connection = GetConnection(cid);
    mConnectionPool.Remove(cid);
    delete connection;
}

// Deferred payloads at the flush interval, then every connection's own
// checks; a connection that asks to be dropped is retried or closed.
void NetworkSession::Update(_dword now)
{
    ScopedLock lock(Lock());
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 5 it is
    // 21. The two special values are tested first, because an interval of 0 would otherwise be due
    // at every update.
    if (mFlushInterval != _FLUSH_AT_ONCE && mFlushInterval != _FLUSH_NEVER && now - mLastFlush >= mFlushInterval)
    {
        mLastFlush = now;
        FlushAllDeferred();
    }
    Array<_dword> ids(20, 10);
    CollectConnections(ids);
    for (_dword i = 0; i < ids.Number(); i++)
    {
        // Looked up afresh each time, since handling an earlier id may have removed this
        // connection.
        Connection* connection = GetConnection(ids[i]);
        if (connection != _null && !connection->Update(now))
            Drop(ids[i]);
        else if (connection != _null)
            ReleaseDueHeld(ids[i]);
    }
    ExpireAccepted(now, _false);
    if (now - mLastStatisticStep >= _STATISTIC_INTERVAL)
    {
        // Ages by the time that really passed: an update that comes after 1700 ms takes off 1700,
        // not 1000. The step time may move on only after this difference has been used.
        AgeTimedValues(now - mLastStatisticStep);
        mStatistics.Advance(now);
        mLastStatisticStep = now;
    }
}

void NetworkSession::FlushAllDeferred()
{
    // The null test skips the reserved slot 0.
    for (Pool<Connection*>::Iterator it = mConnectionPool.GetHead(); it.Valid(); ++it)
        if (*it != _null)
            (*it)->FlushDeferred();
}

void NetworkSession::Drop(_dword cid)
{
    Connection* connection = GetConnection(cid);
    // A connection that is already closed must not be retried or closed a second time.
    if (connection == _null || connection->mPhase == INetworkSession::_PHASE_CLOSED)
        return;
    // A true result means the retry has taken over, so the connection stays open.
    if (RetryAlternate(cid, connection))
        return;
    Close(cid, _true);
}

void NetworkSession::TrackAccepted(SocketRecord& socket)
{
    // The handle is kept beside the index because an index may later belong to another socket;
    // ExpireAccepted compares both.
    const PendingAccept pending = { socket.mIndex, socket.mHandle, Clock::GetTickCount() };
    mPendingAccepts.Append(pending);
}

// Entries whose socket found its owner or closed are forgotten; a socket
// still without owner after the connecting time-out (or, with all, any such
// socket) is released.
void NetworkSession::ExpireAccepted(_dword now, _bool all)
{
    SocketTable& sockets = mManager.GetSocketTable();
    // Runs from the end so that a removal does not make the loop skip an entry. The index is
    // unsigned, hence i counts down to 1 and i - 1 is used.
    for (_dword i = mPendingAccepts.Number(); i > 0; i--)
    {
        const PendingAccept& pending = mPendingAccepts[i - 1];
        SocketRecord* socket = sockets.GetSocket(pending.mSocket);
        // Still waiting means the same socket as was tracked, no connection holding it and its
        // accept buffer still in place.
        const _bool waiting = socket != _null && socket->mHandle == pending.mHandle && socket->mRefCount == 0 &&
                              socket->mAcceptBuffer != _null;
        // An entry exactly as old as the time-out still waits; it goes once it is older.
        if (waiting && !all && now - pending.mTime <= (_dword) Connection::_CONNECTING_TIMEOUT)
            continue;
        if (waiting)
            sockets.FreeSocket(pending.mSocket);
        // Must come last, as pending refers into this array. The entry goes whether or not its
        // socket was released.
        mPendingAccepts.Remove(i - 1);
    }
}

void NetworkSession::ConnectionEstablished(_dword connection)
{
    Connection* link = GetConnection(connection);
    // The session's mode may have been changed since the connection was created, so it is applied
    // again.
    if (link != _null)
        link->mTransferMode = mTransferMode;
    mEstablishedNumber++;
}

void NetworkSession::ConnectionEnded(_dword)
{
    // Stops at 0, since the unsigned count would otherwise wrap to a huge number.
    if (mEstablishedNumber > 0)
        mEstablishedNumber--;
}

void NetworkSession::OnConnected(Connection& connection)
{
    // Joined before the event is raised, so that a handler already finds the connection in its
    // group.
    JoinGroup(connection);
    mManager.GetSessionEvents().NotifyCreateConnection(GetSessionID(), connection.mLocalConnectionID);
}

void NetworkSession::OnPayload(Connection& connection, void* data, _dword length, void* buffer)
{
    mManager.GetSessionEvents().NotifyReceivePacket(GetSessionID(), connection.mLocalConnectionID, data, length, 0,
                                                    buffer);
}

void NetworkSession::OnLatency(Connection& connection, _bool notify)
{
    // Each measurement enters the statistics; notify decides only about the event.
    mStatistics.AddLatency((_dword) connection.GetLatency());
    if (notify)
        mManager.GetSessionEvents().NotifyLatency(GetSessionID(), connection.mLocalConnectionID,
                                                  (_dword) connection.GetLatency());
}

}

// Sending: at once, through the defer buffers, to one connection, a group or
// every connected connection.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/AsyncNetworkManager.h"
#include "Source/Network/Sessions/ISessionHost.h"

namespace Tessik
{

// Runs operation on the connected members of group other than exceptcid; the callers hold the
// session lock. Id 0 ends the walk, so an exceptcid of 0 leaves nobody out. With connected members
// 3, 5 and 8 and exceptcid 5, operation runs for 3 and 8.
template <typename Operation>
void NetworkSession::ForGroup(_dword group, _dword exceptcid, Operation operation)
{
    // The next id is asked for only after operation has run, so operation must leave the current
    // id usable for finding its successor.
    for (_dword cid = GetGroupFirstConnection(group); cid != 0; cid = GetGroupNextConnection(cid))
    {
        Connection* connection = GetConnection(cid);
        if (cid != exceptcid && connection->mPhase == INetworkSession::_PHASE_CONNECTED)
            operation(*connection);
    }
}

// Unlike the group walk, this one works from a list of ids taken beforehand, so connections that
// come or go while operations run don't disturb the loop.
template <typename Operation>
void NetworkSession::ForBroadcast(_dword exceptgroup, _dword exceptcid, Operation operation)
{
    Array<_dword> ids(20, 10);
    CollectConnections(ids);
    for (_dword i = 0; i < ids.Number(); i++)
    {
        // Each id is looked up afresh, because an earlier operation may have changed the
        // connections; one that is gone gives null and is skipped.
        Connection* connection = GetConnection(ids[i]);
        if (connection == _null || ids[i] == exceptcid || connection->mPhase != INetworkSession::_PHASE_CONNECTED)
            continue;
        // An exceptgroup of 0 switches this test off, so connections whose group id is 0 are still
        // served.
        if (exceptgroup != 0 && connection->mGroupID == exceptgroup)
            continue;
        operation(*connection);
    }
}

// Offers the call to the manager's command queue. On true the caller stops at once, so a true from
// Send or Flush can mean taken over rather than done. first and second hold a connection id and 0,
// a group and the excluded connection, or the excluded group and the excluded connection,
// depending on code.
_bool NetworkSession::Queued(_dword code, _dword first, _dword second, const void* data, _dword length)
{
    return mManager.GetCommandQueue().Gate(code, GetSessionID(), first, second, data, length);
}

_bool NetworkSession::SendNow(_dword cid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_SEND_NOW, cid, 0, data, length))
        return _true;
    // An empty payload succeeds before the connection is looked up, so even an unknown cid gives
    // true here.
    if (length == 0)
        return _true;
    TESSIK_ASSERT( data != _null );
    if (data == _null)
        return _false;
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    return connection != _null && connection->SendNow(data, length);
}

_bool NetworkSession::Send(_dword cid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_SEND, cid, 0, data, length))
        return _true;
    // SendNow passes the queue again under its own code and makes its own checks.
    if (mFlushInterval == _FLUSH_AT_ONCE || length == 0)
        return SendNow(cid, data, length);
    TESSIK_ASSERT( data != _null );
    if (data == _null)
        return _false;
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    return connection != _null && connection->SendDeferred(data, length);
}

_bool NetworkSession::Flush(_dword cid)
{
    if (Queued(AsyncNetworkManager::_CODE_FLUSH, cid, 0, _null, 0))
        return _true;
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    // Flush runs only when the deferred bytes were passed on successfully; an unknown connection
    // gives false.
    return connection != _null && connection->FlushDeferred() && connection->Flush();
}

_bool NetworkSession::FlushIfIdle(_dword cid)
{
    // There is no queue step here. While a send is running the result is true and the deferred
    // bytes stay where they are.
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    if (connection == _null)
        return _false;
    return connection->IsSending() || (connection->FlushDeferred() && connection->Flush());
}

void NetworkSession::SendGroupNow(_dword group, _dword exceptcid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_SEND_GROUP_NOW, group, exceptcid, data, length))
        return;
    ScopedLock lock(Lock());
    // SendNow takes the session lock again on this thread, so the lock must admit its holder a
    // second time. The results are dropped: one failing connection neither stops the walk nor
    // shows to the caller.
    ForGroup(group, exceptcid, [&](Connection& connection) { SendNow(connection.mLocalConnectionID, data, length); });
}

void NetworkSession::SendGroup(_dword group, _dword exceptcid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_SEND_GROUP, group, exceptcid, data, length))
        return;
    ScopedLock lock(Lock());
    ForGroup(group, exceptcid, [&](Connection& connection) { Send(connection.mLocalConnectionID, data, length); });
}

void NetworkSession::FlushGroup(_dword group, _dword exceptcid)
{
    if (Queued(AsyncNetworkManager::_CODE_FLUSH_GROUP, group, exceptcid, _null, 0))
        return;
    ScopedLock lock(Lock());
    ForGroup(group, exceptcid, [&](Connection& connection) { Flush(connection.mLocalConnectionID); });
}

void NetworkSession::BroadcastNow(_dword exceptgroup, _dword exceptcid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_BROADCAST_NOW, exceptgroup, exceptcid, data, length))
        return;
    ScopedLock lock(Lock());
    ForBroadcast(exceptgroup, exceptcid,
                 [&](Connection& connection) { SendNow(connection.mLocalConnectionID, data, length); });
}

void NetworkSession::Broadcast(_dword exceptgroup, _dword exceptcid, const void* data, _dword length)
{
    if (Queued(AsyncNetworkManager::_CODE_BROADCAST, exceptgroup, exceptcid, data, length))
        return;
    ScopedLock lock(Lock());
    ForBroadcast(exceptgroup, exceptcid,
                 [&](Connection& connection) { Send(connection.mLocalConnectionID, data, length); });
}

void NetworkSession::FlushBroadcast(_dword exceptgroup, _dword exceptcid)
{
    if (Queued(AsyncNetworkManager::_CODE_FLUSH_BROADCAST, exceptgroup, exceptcid, _null, 0))
        return;
    ScopedLock lock(Lock());
    ForBroadcast(exceptgroup, exceptcid, [&](Connection& connection) { Flush(connection.mLocalConnectionID); });
}

_bool NetworkSession::SendTimeouts(_dword cid)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    return connection != _null && connection->mPhase == INetworkSession::_PHASE_CONNECTED &&
           connection->SendTimeouts();
}

// The tick header words of the next payloads, for a group's or every
// connected connection.
void NetworkSession::SetGroupTickHeader(_dword group, _dword exceptcid, _dword holdkey, _dword deliverytick,
                                        _dword timedkey)
{
    ScopedLock lock(Lock());
    // Connections that aren't connected yet are passed over and keep the header words they had.
    ForGroup(group, exceptcid, [&](Connection& connection) {
        SetTickHeader(connection.mLocalConnectionID, holdkey, deliverytick, timedkey);
    });
}

void NetworkSession::SetBroadcastTickHeader(_dword exceptgroup, _dword exceptcid, _dword holdkey, _dword deliverytick,
                                            _dword timedkey)
{
    ScopedLock lock(Lock());
    ForBroadcast(exceptgroup, exceptcid, [&](Connection& connection) {
        SetTickHeader(connection.mLocalConnectionID, holdkey, deliverytick, timedkey);
    });
}

}

// The per-connection values and lookups of the session interface.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"

namespace Tessik
{

namespace
{

// Answers queries about connections by id, walks and searches the connection pool, and passes on
// the session's traffic counts. Single values go through ReadConnection, which is given the value
// to return for an unknown id, or WriteConnection, each with a small lambda that touches the
// field. Methods that use the pool or the statistics directly take the session's lock themselves.
// Id 0 stands for no connection: it ends a walk and reports a failed search. The lock is taken per
// call, so a connection can disappear between two calls unless the caller holds it throughout.
const Address _NO_ADDRESS = {};

}

_dword NetworkSession::GetFirstConnection()
{
    ScopedLock lock(Lock());
    Pool<Connection*>::Iterator it = mConnectionPool.GetHead();
    // Slot 0 is passed over because 0 is the result for no connection.
    while (it.Valid() && it.Index() == 0)
        ++it;
    return it.Valid() ? it.Index() : 0;
}

// Searches from the head for cid each time, so a full walk over 100 connections takes about 5000
// steps. With ids 1, 4, 6 in the pool, 4 gives 6 and 6 gives 0. An id no longer in the pool also
// gives 0, which looks like the end of the walk, so fetch the next id before destroying the
// current connection.
_dword NetworkSession::GetNextConnection(_dword cid)
{
    ScopedLock lock(Lock());
    Pool<Connection*>::Iterator it = mConnectionPool.GetHead();
    while (it.Valid() && it.Index() != cid)
        ++it;
    if (it.Valid())
        ++it;
    while (it.Valid() && it.Index() == 0)
        ++it;
    return it.Valid() ? it.Index() : 0;
}

void NetworkSession::SetConnectionUserData(_dword cid, _dword value)
{
    WriteConnection(cid, [&](Connection& connection) { connection.mUserData = value; });
}

// 0 can mean a stored 0 or an unknown id; the caller cannot tell them apart.
_dword NetworkSession::GetConnectionUserData(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.mUserData; });
}

void NetworkSession::SetConnectionTimer(_dword cid, int milliseconds)
{
    WriteConnection(cid, [&](Connection& connection) { connection.mTimer = milliseconds; });
}

int NetworkSession::GetConnectionTimer(_dword cid)
{
    return ReadConnection<int>(cid, 0, [](Connection& connection) { return connection.mTimer; });
}

void NetworkSession::SetConnectedTimeout(_dword cid, int milliseconds)
{
    WriteConnection(cid, [&](Connection& connection) { connection.mConnectedTimeout = milliseconds; });
}

int NetworkSession::GetConnectedTimeout(_dword cid)
{
    return ReadConnection<int>(cid, 0, [](Connection& connection) { return connection.mConnectedTimeout; });
}

// SetAlternateAddress puts its own timeout in place only while the default is still set, so a
// different value set here beforehand survives it.
void NetworkSession::SetConnectingTimeout(_dword cid, int milliseconds)
{
    WriteConnection(cid, [&](Connection& connection) { connection.mConnectingTimeout = milliseconds; });
}

int NetworkSession::GetConnectingTimeout(_dword cid)
{
    return ReadConnection<int>(cid, 0, [](Connection& connection) { return connection.mConnectingTimeout; });
}

// Changes this connection alone. The session's own mTransferMode, with which sockets are found and
// opened, stays as it is.
void NetworkSession::SetTransferMode(_dword cid, _dword mode)
{
    WriteConnection(cid, [&](Connection& connection) { connection.mTransferMode = mode; });
}

_dword NetworkSession::GetTransferMode(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.mTransferMode; });
}

// Stays the same across a retry through the alternate Address, because RetryAlternate copies the
// serial to the replacement.
_dword NetworkSession::GetConnectionSerial(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.mSerial; });
}

// An unknown id gives _LATENCY_UNKNOWN rather than 0, which would read as a perfect connection.
// FillMonitorPage leaves negative latencies out of its average.
int NetworkSession::GetConnectionLatency(_dword cid)
{
    return ReadConnection<int>(cid, Connection::_LATENCY_UNKNOWN,
                               [](Connection& connection) { return connection.GetLatency(); });
}

_dword NetworkSession::GetConnectionAge(_dword cid)
{
    // The subtraction stays right when a 32-bit tick count wraps: started at 0xFFFFFF00 and asked
    // at 0x00000100, the age is 0x200, or 512 ticks.
    return ReadConnection<_dword>(
        cid, 0, [](Connection& connection) { return Clock::GetTickCount() - connection.GetStartTime(); });
}

// An unknown id reads as closed, so callers need no separate test for a connection that has been
// purged in the meantime.
_dword NetworkSession::GetConnectionPhase(_dword cid)
{
    return ReadConnection<_dword>(cid, (_dword) INetworkSession::_PHASE_CLOSED,
                                  [](Connection& connection) { return connection.mPhase; });
}

_dword NetworkSession::GetTotalBytesSent(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.GetTotalBytesSent(); });
}

_dword NetworkSession::GetCurrentBytesSent(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.GetCurrentBytesSent(); });
}

float NetworkSession::GetAverageSendSpeed(_dword cid)
{
    return ReadConnection<float>(cid, 0.0f, [](Connection& connection) { return connection.GetSendSpeed(); });
}

_dword NetworkSession::GetTotalBytesReceived(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.GetTotalBytesReceived(); });
}

_dword NetworkSession::GetCurrentBytesReceived(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.GetCurrentBytesReceived(); });
}

float NetworkSession::GetAverageReceiveSpeed(_dword cid)
{
    return ReadConnection<float>(cid, 0.0f, [](Connection& connection) { return connection.GetReceiveSpeed(); });
}

// Can still be read after Close, as the connection stays in the pool until it is destroyed; from
// then on the result is 0.
_dword NetworkSession::GetCloseReason(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.mCloseReason; });
}

// Takes Connection's text for every reason, so a timeout does not get the special wording used in
// the trace line of Close.
const _char* NetworkSession::GetCloseReasonText(_dword cid)
{
    return ReadConnection<const _char*>(
        cid, L"", [](Connection& connection) { return Connection::GetCloseReasonText(connection.mCloseReason); });
}

// address is written in either case: an unknown id clears it to _NO_ADDRESS, so the caller's old
// value never remains.
void NetworkSession::GetLocalAddress(_dword cid, Address& address)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    address = connection != _null ? connection->mLocalAddress : _NO_ADDRESS;
}

// Gives mRemoteAddress, not mCurrentRemoteAddress; the two are separate fields, and FindConnection
// accepts a match on either.
void NetworkSession::GetRemoteAddress(_dword cid, Address& address)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    address = connection != _null ? connection->mRemoteAddress : _NO_ADDRESS;
}

_dword NetworkSession::GetRemoteSessionID(_dword cid)
{
    return ReadConnection<_dword>(cid, 0, [](Connection& connection) { return connection.mRemoteSessionID; });
}

_bool NetworkSession::IsLANConnection(_dword cid)
{
    return ReadConnection<_bool>(
        cid, _false, [](Connection& connection) { return (connection.mFlags & Connection::_FLAG_LAN) != 0; });
}

// An unknown id gives a mask with all bits set, under which only identical addresses share a
// subnet, rather than 0, under which all would.
_dword NetworkSession::GetConnectionNetmask(_dword cid)
{
    return ReadConnection<_dword>(cid, (_dword) -1, [](Connection& connection) { return connection.GetNetmask(); });
}

// The first connection of the group (any when 0) whose remote or current
// remote Address is address; one that is closing ends the search.
_dword NetworkSession::FindConnection(const Address& address, _dword group)
{
    ScopedLock lock(Lock());
    for (Pool<Connection*>::Iterator it = mConnectionPool.GetHead(); it.Valid(); ++it)
    {
        Connection* connection = *it;
        if (connection == _null || (group != 0 && connection->mGroupID != group))
            continue;
        if (connection->mRemoteAddress != address && connection->mCurrentRemoteAddress != address)
            continue;
        // The first match decides. If 3 is closing and comes before a connected 8 at the same
        // Address, the result is 0, not 8.
        return connection->mPhase >= INetworkSession::_PHASE_CLOSING ? 0 : it.Index();
    }
    return 0;
}

// This and the three methods below count for the whole session, not for one connection. seconds is
// handed to mStatistics unchanged, and the lock is held while it is read.
_dword NetworkSession::GetPacketsSent(_dword seconds)
{
    ScopedLock lock(Lock());
    return mStatistics.GetPacketsSent(seconds);
}

_dword NetworkSession::GetBytesSent(_dword seconds)
{
    ScopedLock lock(Lock());
    return mStatistics.GetBytesSent(seconds);
}

_dword NetworkSession::GetPacketsReceived(_dword seconds)
{
    ScopedLock lock(Lock());
    return mStatistics.GetPacketsReceived(seconds);
}

_dword NetworkSession::GetBytesReceived(_dword seconds)
{
    ScopedLock lock(Lock());
    return mStatistics.GetBytesReceived(seconds);
}

} // namespace Tessik

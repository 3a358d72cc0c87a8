// Closing connections: one, a group, or all of them; and their purge.
#include "Source/Network/Sessions/NetworkSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sessions/ISessionHost.h"
#include "Source/Network/Sessions/SessionEvents.h"
#include "Source/Network/Sockets/SocketTable.h"

namespace Tessik
{

namespace
{

// The reason as the close line names it.
const _char* ReasonLogText(_dword reason)
{
    // Only _CLOSE_TIMEOUT is worded here; any other reason gets the text that Connection supplies.
    return reason == INetworkSession::_CLOSE_TIMEOUT ? L"TIMEOUT" : Connection::GetCloseReasonText(reason);
}

}

// With notify, a connection still connecting reports connect failed and a
// connected one reports deleted; the accepting phases close silently.
void NetworkSession::Close(_dword cid, _bool notify)
{
    ScopedLock lock(Lock());
    Connection* connection = GetConnection(cid);
    // An unknown id and a connection already closed are both ignored, so a repeated Close sends no
    // second event and frees no socket twice.
    if (connection == _null || connection->mPhase == INetworkSession::_PHASE_CLOSED)
        return;
    connection->SetCloseReason(INetworkSession::_CLOSE_LOCAL);
    Trace::Print(L"[NK] Close connection : SessionID(%d), ConnectionID(%d), Reason(%s)\r\n", GetSessionID(), cid,
                 ReasonLogText(connection->mCloseReason));
    // Read once before any notification, so both tests below judge the phase the connection had on
    // entry.
    const _dword phase = connection->mPhase;
    const _bool connecting = phase == INetworkSession::_PHASE_CONNECTING || phase == INetworkSession::_PHASE_REQUESTED;
    const _bool connected =
        phase >= INetworkSession::_PHASE_CONNECTED && phase <= INetworkSession::_PHASE_CLOSE_REQUESTED;
    if (notify && connecting)
        mManager.GetSessionEvents().NotifyConnectFailed(GetSessionID(), cid);
    else if (notify && connected)
        mManager.GetSessionEvents().NotifyDeleteConnection(GetSessionID(), cid);
    // A handler run by the notification may have closed this same connection. That inner call has
    // then done the rest, and going on would free the socket and lower the count a second time.
    if (connection->mPhase == INetworkSession::_PHASE_CLOSED)
        return;
    // Must come before connection->Close(): IsMember goes by the phase, and once that left the
    // connected range the connection would stay linked in its group's chain.
    if (IsMember(*connection))
        LeaveGroup(*connection);
    connection->Close();
    connection->mHeld.ReleaseAll();
    mManager.GetSocketTable().FreeSocket(connection->mSocketIndex);
    NetworkStatistic& statistic = *mManager.GetNetworkStatistic();
    if (statistic.mCurrentConnectionUsed > 0)
        statistic.mCurrentConnectionUsed--;
}

// Takes the head of the chain anew each round, which works because Close unlinks it: with members
// 7, 5, 3 it closes 7, then 5, then 3, and then reads 0. A connection that carries the group id
// but is still connecting is not in the chain and stays open.
void NetworkSession::CloseGroup(_dword group, _bool notify)
{
    ScopedLock lock(Lock());
    for (_dword cid = GetGroupFirstConnection(group); cid != 0; cid = GetGroupFirstConnection(group))
        Close(cid, notify);
}

// Inside a callback of this session only marked: it runs at the session's
// next update event, without notification.
void NetworkSession::CloseAll(_bool notify)
{
    ScopedLock lock(Lock());
    if (mCallbackDepth > 0)
    {
        mCloseAllPostponed = 1;
        return;
    }
    CloseEverything(notify);
}

// Unlike CloseAll this does not look at mCallbackDepth, so the connections are destroyed before it
// returns, even while a callback is running.
void NetworkSession::CloseAllQuietly()
{
    ScopedLock lock(Lock());
    CloseEverything(_false);
}

void NetworkSession::CloseEverything(_bool notify)
{
    // The ids are copied out first because the loop removes connections from the pool it would
    // otherwise be walking.
    Array<_dword> ids(20, 10);
    CollectConnections(ids);
    for (_dword i = 0; i < ids.Number(); i++)
    {
        Close(ids[i], notify);
        // Looked up again by id, since a handler called from Close may already have caused the
        // connection to be destroyed.
        if (GetConnection(ids[i]) != _null)
            DestroyConnection(ids[i]);
    }
    mEstablishedNumber = 0;
    mGroupArray.RemoveAll();
    mManager.GetSocketTable().RemoveHostingByGroup(GetSessionID(), 0);
}

// Close leaves the connection in the pool, where its values can still be read by id; this pass
// destroys those that are closed. It takes no lock itself, so the caller has to hold the session's
// lock.
void NetworkSession::PurgeClosedConnections()
{
    Array<_dword> ids(20, 10);
    CollectConnections(ids);
    for (_dword i = 0; i < ids.Number(); i++)
        if (GetConnection(ids[i])->mPhase == INetworkSession::_PHASE_CLOSED)
            DestroyConnection(ids[i]);
}

}

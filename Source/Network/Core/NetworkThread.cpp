/*
 * Runs the network thread's two tasks. The I/O task executes queued commands, finishes pending
 * connects and drains the completion port; the update task delivers held-back datagrams, updates
 * the sessions and sends helper keep-alives. Completions flow through HandleCompletion, which
 * settles the socket's counters, dispatches the result, frees the record and posts the next UDP
 * receive. Dispatching can close sockets and sessions, so they are looked up again by index or id
 * afterwards instead of being kept as pointers.
 */
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/SessionCompletion.h"
#include "Source/Network/Sockets/SocketSystem.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Math.h"

#include <winsock2.h>

namespace Tessik
{

int NetworkManager::IOTask(_dword user, _dword)
{
    reinterpret_cast<NetworkManager*>(user)->ProcessIO();
    return 1;
}

int NetworkManager::UpdateTask(_dword user, _dword)
{
    NetworkManager* manager = reinterpret_cast<NetworkManager*>(user);
    ScopedLock lock(manager->mLock);
    manager->Update(Clock::GetTickCount());
    return 1;
}

// Takes no lock itself: the steps lock for themselves, and DrainCompletions does so per
// completion, which lets other threads in during a long burst.
void NetworkManager::ProcessIO()
{
    mCommands.RunCommands(mSessions, mLock);
    FinishPendingConnects();
    DrainCompletions();
}

void NetworkManager::FinishPendingConnects()
{
    ScopedLock lock(mLock);
    Array<NetworkOperation*>& connects = mSocketIO.GetPendingConnects();
    // The index moves on only past connects that are still waiting; removing an entry brings the
    // next one to the same place.
    for (_dword i = 0; i < connects.Number();)
    {
        NetworkOperation* operation = connects[i];
        // A connect whose socket was closed meanwhile ends without a word.
        const _bool orphaned = mSockets.GetSocket(operation->mSocket) == _null;
        if (!orphaned && !mSocketIO.IsConnectSignalled(operation))
        {
            i++;
            continue;
        }
        const _dword error = mSocketIO.FinishPendingConnect(operation);
        // Taken off the list before the result is reported, so code reached from the report does
        // not find this connect still pending.
        connects.Remove(i);
        // A wrapper marks a raw socket's connect, which is told of success and failure alike. A
        // session's connect is passed on only when it succeeded.
        if (!orphaned && operation->mWrapper != _null)
            FinishRawConnect(operation, error);
        else if (!orphaned && error == 0)
            SessionCompletion::ConnectCompleted(*this, operation->mSessionID, operation->mConnectionID);
        mBufferManager.ReleaseOperation(operation);
    }
}

// Polls the port without waiting until it is empty. A long burst keeps the
// update running every 100 ms, or in deferred mode ends the pass after 20 ms.
void NetworkManager::DrainCompletions()
{
    _dword start = Clock::GetTickCount();
    while (_true)
    {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = _null;
        const BOOL succeeded = ::GetQueuedCompletionStatus(mCompletionPort, &bytes, &key, &overlapped, 0);
        // No record means the port is empty. A failed operation does bring one and is handled
        // below.
        if (overlapped == _null)
            return;
        // Read at once, before another system call can overwrite it.
        const _dword error = succeeded ? 0 : (_dword) ::WSAGetLastError();
        HandleCompletion(reinterpret_cast<NetworkOperation*>(overlapped), (_dword) key, bytes, succeeded, error);
        const _dword now = Clock::GetTickCount();
        if (mDeferredInUse != 0)
        {
            // With a start of 1000, the pass goes on at 1020 and ends after the first completion
            // handled at 1021 or later. What is left stays in the port for the next pass.
            if (now - start > _DEFERRED_BURST_MS)
                return;
        }
        else if (now - start > _BURST_UPDATE_MS)
        {
            // Both tasks share one thread, so UpdateTask cannot run until this burst is over.
            // Resetting start gives the burst another 100 ms before the next update.
            ScopedLock lock(mLock);
            Update(now);
            start = now;
        }
    }
}

void NetworkManager::HandleCompletion(NetworkOperation* operation, _dword key, _dword bytes, _bool succeeded,
                                      _dword error)
{
    ScopedLock lock(mLock);
    SocketRecord* socket = mSockets.GetSocket(operation->mSocket);
    if (socket != _null)
        CountCompletion(*socket, *operation);
    const _dword type = operation->mType;
    // A TCP receive of 0 bytes means the peer closed its side, so it goes to ProcessFailure with
    // error 0. An empty UDP datagram is valid and is left alone.
    if (type == NetworkOperation::_TYPE_TCP_RECEIVE && bytes == 0)
        succeeded = _false;
    if (socket != _null && succeeded)
    {
        if (mLatency != 0 && type == NetworkOperation::_TYPE_UDP_RECEIVE)
            DelayCompletion(*operation, key, bytes);
        else
            ProcessOperation(operation, key, bytes);
    }
    else if (socket != _null && type == NetworkOperation::_TYPE_UDP_RECEIVE &&
             OversizedDatagramReport::IsOversized(error))
        mOversizedDatagrams.Count(SocketSystem::FromSocketAddress(operation->mAddress, Address::_TYPE_UDP),
                                  Clock::GetTickCount());
    else if (socket != _null && type != NetworkOperation::_TYPE_UDP_SEND && type != NetworkOperation::_TYPE_UDP_RECEIVE)
        ProcessFailure(operation, key, error);
    // RepostReceive needs the wrapper and ids after the record has gone back to the pool, which
    // may hand out the same record again. The copy holds no buffer reference, so its data must not
    // be used.
    const NetworkOperation finished = *operation;
    mBufferManager.ReleaseOperation(operation);
    // Every datagram, good or bad, is replaced by exactly one new receive.
    if (socket != _null && type == NetworkOperation::_TYPE_UDP_RECEIVE)
        RepostReceive(finished);
}

void NetworkManager::CountCompletion(SocketRecord& socket, const NetworkOperation& operation)
{
    switch (operation.mType)
    {
    case NetworkOperation::_TYPE_TCP_RECEIVE:
    case NetworkOperation::_TYPE_UDP_RECEIVE:
        if (socket.mPendingReceives > 0)
            socket.mPendingReceives--;
        break;
    case NetworkOperation::_TYPE_TCP_SEND:
    case NetworkOperation::_TYPE_UDP_SEND:
        if (socket.mPendingSends > 0)
            socket.mPendingSends--;
        // One finished send makes room for a waiting one: with a limit of 4, a drop from 4 to 3
        // pending reissues.
        if (socket.mPendingSends < socket.GetSendLimit())
            mSocketIO.ReissueWaitingSends(socket);
        break;
    }
}

// Looks the socket up again because the dispatch may have closed it. Carrying over the wrapper and
// ids makes the next datagram reach the same receiver. If no record can be had or the receive
// fails, nothing is posted.
void NetworkManager::RepostReceive(const NetworkOperation& finished)
{
    SocketRecord* socket = mSockets.GetSocket(finished.mSocket);
    if (socket == _null)
        return;
    NetworkOperation* operation = mBufferManager.AllocReceiveOperation();
    if (operation == _null)
        return;
    operation->mWrapper = finished.mWrapper;
    operation->mSessionID = finished.mSessionID;
    operation->mConnectionID = finished.mConnectionID;
    if (!mSocketIO.Receive(*socket, operation))
        mBufferManager.ReleaseOperation(operation);
}

void NetworkManager::DelayCompletion(const NetworkOperation& operation, _dword key, _dword bytes)
{
    DelayedCompletion delayed;
    // Half the latency is fixed and the rest random: a setting of 100 gives 50 plus
    // RandomRange(50).
    delayed.mRemaining = mLatency / 2 + Math::RandomRange(mLatency / 2);
    delayed.mSocket = operation.mSocket;
    delayed.mKey = key;
    delayed.mBytes = bytes;
    delayed.mOperation = operation;
    // HandleCompletion releases the original record right after this, so the held copy needs its
    // own reference to keep the datagram's bytes.
    mBufferManager.AddRefBuffer(operation.mData);
    mDelayed.Append(delayed);
}

void NetworkManager::RunDelayedCompletions(_dword elapsed)
{
    for (_dword i = 0; i < mDelayed.Number();)
    {
        // With 30 ms remaining and 20 elapsed, 10 are left; after another 20 the entry is due.
        if (mDelayed[i].mRemaining > elapsed)
        {
            mDelayed[i].mRemaining -= elapsed;
            i++;
            continue;
        }
        // Copied out and removed first, since the dispatch may run code that changes mDelayed. The
        // buffer reference is dropped even when the socket has gone.
        DelayedCompletion due = mDelayed[i];
        mDelayed.Remove(i);
        if (mSockets.GetSocket(due.mSocket) != _null)
            ProcessOperation(&due.mOperation, due.mKey, due.mBytes);
        mBufferManager.ReleaseBuffer(due.mOperation.mData);
    }
}

// The caller must hold mLock. Unsigned subtraction keeps elapsed right when the tick count wraps,
// and a second call within the same tick does nothing. Held-back datagrams go first, so the
// sessions updated next already have them.
void NetworkManager::Update(_dword now)
{
    const _dword elapsed = now - mLastUpdateTime;
    if (elapsed == 0)
        return;
    mNetworkStatistic.mDuration += elapsed;
    RunDelayedCompletions(elapsed);
    UpdateSessions();
    mNATHelper.SendKeepAlives(now);
    if (mUpdateCallback != _null)
        mUpdateCallback(now);
    mLastUpdateTime = now;
}

// Works from a snapshot of ids because an update can destroy or create sessions. Ids that have
// vanished are skipped, and sessions added meanwhile wait for the next round.
void NetworkManager::UpdateSessions()
{
    mUpdateIDs.RemoveAll();
    mSessions.CollectIDs(mUpdateIDs);
    for (_dword i = 0; i < mUpdateIDs.Number(); i++)
    {
        const _dword id = mUpdateIDs[i];
        SessionCore* session = mSessions.Get(id);
        if (session == _null)
            continue;
        session->Update(Clock::GetTickCount());
        // The session's own update may have removed it, so it is looked up once more before the
        // event.
        if (mSessions.Get(id) != _null)
            mEvents.NotifyUpdateSession(id);
    }
}

}

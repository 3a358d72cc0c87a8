/*
 * Turns connection and session notifications into callbacks. The Notify methods fill a
 * SessionEvent and hand it to Raise, which looks up the session and either queues the event or
 * runs it through Deliver at once. ProcessCallbacks later drains the queue through DeliverQueued
 * into that same Deliver, so both paths end in one switch. While it drains, mQueueEvents is 0 and
 * events raised by callbacks bypass the queue. A queued packet event with a buffer owns one
 * reference to it, given back after delivery, on being dropped or in the destructor.
 */
#include "Source/Network/Sessions/SessionEvents.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// Calls the callback (when there is one) as a function of type F, counting it
// as running in the session.
template <typename F, typename... Arguments>
void CallWithDepth(SessionCore& session, void* function, Arguments... arguments)
{
    if (function == _null)
        return;
    session.mCallbackDepth++;
    // The stored pointer is untyped, so F must be the exact signature the callback was registered
    // with.
    reinterpret_cast<F>(function)(session.GetSessionID(), arguments...);
    session.mCallbackDepth--;
}

_bool IsConnectionEvent(_dword code)
{
    return code == SessionEvent::_CREATE_CONNECTION || code == SessionEvent::_RECEIVE_PACKET ||
           code == SessionEvent::_LATENCY || code == SessionEvent::_CONNECT_FAILED;
}

SessionEvent MakeEvent(_dword code, _dword session, _dword connection)
{
    SessionEvent event = {};
    event.mCode = code;
    event.mSessionID = session;
    event.mConnectionID = connection;
    return event;
}

}

// Passes the whole payload on and ignores the held flag; NetworkSession has a version that reads a
// tick header first.
void SessionCore::DeliverPacket(SessionEvents& events, _dword connection, void* data, _dword length, _dword, void* buffer)
{
    events.CallPacketCallback(*this, connection, data, length, buffer);
}

SessionEvents::SessionEvents(CriticalSection& lock, BufferManager& buffers, SessionPool& sessions, SocketIO& io,
                             const Thread& networkthread)
    : mLock(lock), mBufferManager(buffers), mSessions(sessions), mSocketIO(io), mNetworkThread(networkthread),
      mDefaults(), mQueue(20, 10), mQueueEvents(1)
{
}

SessionEvents::~SessionEvents()
{
    while (mQueue.Number() > 0)
    {
        const SessionEvent& event = mQueue.Front();
        if (event.mCode == SessionEvent::_RECEIVE_PACKET && event.mBuffer != _null)
            mBufferManager.ReleaseBuffer(event.mBuffer);
        mQueue.Dequeue();
    }
}

void SessionEvents::SetCallback(_dword code, void* function, _dword id)
{
    ScopedLock lock(mLock);
    if (code < 1 || code > SessionEvent::_EVENT_NUMBER)
        return;
    if (id == 0)
    {
        // Codes start at 1 and the table at 0, so code 1 lands in slot 0.
        mDefaults.mFunctions[code - 1] = function;
        return;
    }
    SessionCore* session = mSessions.Get(id);
    TESSIK_ASSERT( session != _null );
    if (session != _null)
        session->mCallbacks.mFunctions[code - 1] = function;
}

// Null counts as unset, so storing null for a session brings the default back. The choice is made
// at delivery, so an event already queued uses the callback set by then.
void* SessionEvents::Choose(const SessionCore& session, _dword code) const
{
    void* own = session.mCallbacks.mFunctions[code - 1];
    return own != _null ? own : mDefaults.mFunctions[code - 1];
}

void SessionEvents::NotifyCreateConnection(_dword session, _dword connection)
{
    Raise(MakeEvent(SessionEvent::_CREATE_CONNECTION, session, connection));
}

void SessionEvents::NotifyDeleteConnection(_dword session, _dword connection)
{
    Raise(MakeEvent(SessionEvent::_DELETE_CONNECTION, session, connection));
}

// Stores only the data pointer. A queued event relies on its buffer reference to keep the data
// alive; with a null buffer nothing is referenced, and the caller's memory has to last until
// delivery.
void SessionEvents::NotifyReceivePacket(_dword session, _dword connection, void* data, _dword length, _dword held,
                                        void* buffer)
{
    SessionEvent event = MakeEvent(SessionEvent::_RECEIVE_PACKET, session, connection);
    event.mData = data;
    event.mLength = length;
    event.mHeld = held;
    event.mBuffer = buffer;
    Raise(event);
}

void SessionEvents::NotifyLatency(_dword session, _dword connection, _dword latency)
{
    SessionEvent event = MakeEvent(SessionEvent::_LATENCY, session, connection);
    event.mLatency = latency;
    Raise(event);
}

void SessionEvents::NotifyConnectFailed(_dword session, _dword connection)
{
    Raise(MakeEvent(SessionEvent::_CONNECT_FAILED, session, connection));
}

void SessionEvents::NotifyUpdateSession(_dword session)
{
    Raise(MakeEvent(SessionEvent::_UPDATE_SESSION, session, 0));
}

void SessionEvents::Raise(const SessionEvent& event)
{
    ScopedLock lock(mLock);
    SessionCore* session = mSessions.Get(event.mSessionID);
    TESSIK_ASSERT( session != _null );
    if (session == _null)
        return;
    if (ShouldQueue(*session, event.mCode))
    {
        Enqueue(*session, event);
        return;
    }
    // Whatever of this connection still waits arose before its close.
    if (event.mCode == SessionEvent::_DELETE_CONNECTION)
        DropQueuedEvents(*session, event.mConnectionID);
    Deliver(*session, event);
}

_bool SessionEvents::ShouldQueue(const SessionCore& session, _dword code) const
{
    if (session.mDeferred == 0 || mQueueEvents == 0)
        return _false;
    // A delete queued on the network thread waits behind the connection's earlier events, which
    // are delivered first. From another thread it is delivered at once, after Raise has dropped
    // those events.
    return code != SessionEvent::_DELETE_CONNECTION || ::GetCurrentThreadId() == mNetworkThread.GetThreadID();
}

void SessionEvents::Enqueue(SessionCore& session, const SessionEvent& event)
{
    if (event.mCode == SessionEvent::_UPDATE_SESSION)
    {
        // One waiting tick stands for all: three updates raised before the next delivery leave one
        // event in the queue.
        if (session.mTickQueued != 0)
            return;
        session.mTickQueued = 1;
    }
    if (event.mCode == SessionEvent::_RECEIVE_PACKET && event.mBuffer != _null)
        mBufferManager.AddRefBuffer(event.mBuffer);
    mQueue.Enqueue(event);
}

// Marks entries in place instead of removing them, so the queue's indexes and count stay valid,
// even when a callback closes a connection while DeliverBatch is counting through the queue.
void SessionEvents::DropQueuedEvents(SessionCore& session, _dword connection)
{
    for (_dword index = mQueue.FrontIndex(); index != mQueue.RearIndex(); index = mQueue.NextIndex(index))
    {
        SessionEvent& event = mQueue.At(index);
        if (event.mSessionID != session.GetSessionID() || event.mConnectionID != connection ||
            !IsConnectionEvent(event.mCode))
            continue;
        // The established count that the deleted event lowers was never raised.
        if (event.mCode == SessionEvent::_CREATE_CONNECTION)
            session.ConnectionEstablished(connection);
        if (event.mCode == SessionEvent::_RECEIVE_PACKET && event.mBuffer != _null)
            mBufferManager.ReleaseBuffer(event.mBuffer);
        // The new code and the null buffer keep DeliverQueued and the destructor from releasing
        // the buffer a second time.
        event.mCode = SessionEvent::_DROPPED;
        event.mBuffer = _null;
    }
}

void SessionEvents::Deliver(SessionCore& session, const SessionEvent& event)
{
    switch (event.mCode)
    {
    case SessionEvent::_CREATE_CONNECTION:
        session.ConnectionEstablished(event.mConnectionID);
        CallWithDepth<CreateConnectionCallback>(session, Choose(session, event.mCode), event.mConnectionID);
        break;
    case SessionEvent::_DELETE_CONNECTION:
        session.ConnectionEnded(event.mConnectionID);
        CallWithDepth<DeleteConnectionCallback>(session, Choose(session, event.mCode), event.mConnectionID);
        break;
    case SessionEvent::_RECEIVE_PACKET:
        DeliverPacket(session, event);
        break;
    case SessionEvent::_LATENCY:
        CallWithDepth<LatencyCallback>(session, Choose(session, event.mCode), event.mConnectionID, event.mLatency);
        break;
    case SessionEvent::_CONNECT_FAILED:
        // The pending connect is removed before the callback, and also when no callback is set.
        mSocketIO.RemovePendingConnect(session.GetSessionID(), event.mConnectionID);
        CallWithDepth<ConnectFailedCallback>(session, Choose(session, event.mCode), event.mConnectionID);
        break;
    case SessionEvent::_UPDATE_SESSION:
        DeliverTick(session);
        break;
    }
}

void SessionEvents::DeliverPacket(SessionCore& session, const SessionEvent& event)
{
    // The connection may have ended while the packet waited; the packet is then skipped, and
    // DeliverQueued still releases its buffer.
    if (!session.HasConnection(event.mConnectionID))
        return;
    // The depth is raised here because CallPacketCallback, which the session's DeliverPacket leads
    // to, does not raise it.
    session.mCallbackDepth++;
    session.DeliverPacket(*this, event.mConnectionID, event.mData, event.mLength, event.mHeld, event.mBuffer);
    session.mCallbackDepth--;
}

void SessionEvents::CallPacketCallback(SessionCore& session, _dword connection, void* data, _dword length, void* buffer)
{
    void* function = Choose(session, SessionEvent::_RECEIVE_PACKET);
    if (function == _null)
        return;
    if (buffer == _null)
    {
        reinterpret_cast<ReceivePacketCallback>(function)(session.GetSessionID(), connection, data, length);
        return;
    }
    const BufferCheck* linknode = BufferManager::HeaderOf(buffer);
    // A copy taken before the call is what the live header is compared with afterwards, so the
    // buffer must outlive the callback. For a queued event the queue's reference sees to that.
    const BufferCheck check = *linknode;
    reinterpret_cast<ReceivePacketCallback>(function)(session.GetSessionID(), connection, data, length);
    TESSIK_ASSERT( Memory::MemCmp( &check, linknode, sizeof( BufferCheck ) ) );
}

void SessionEvents::DeliverTick(SessionCore& session)
{
    if (session.mDeleted != 0)
    {
        // The session reference is dead after this call, so nothing below may run.
        mSessions.Destroy(session.GetSessionID());
        return;
    }
    if (session.mCloseAllPostponed != 0)
    {
        session.CloseAllQuietly();
        session.mCloseAllPostponed = 0;
    }
    session.mCallbackDepth++;
    void* function = Choose(session, SessionEvent::_UPDATE_SESSION);
    if (function != _null)
        reinterpret_cast<UpdateSessionCallback>(function)(session.GetSessionID());
    session.PurgeClosedConnections();
    session.mCallbackDepth--;
    // Lets Enqueue accept the session's next update event.
    session.mTickQueued = 0;
}

// The event is the caller's copy, already off the queue. Its buffer is released even when the
// session is gone, since the reference belongs to the event.
void SessionEvents::DeliverQueued(SessionEvent& event)
{
    SessionCore* session = mSessions.Get(event.mSessionID);
    if (session != _null && event.mCode != SessionEvent::_DROPPED)
        Deliver(*session, event);
    if (event.mCode == SessionEvent::_RECEIVE_PACKET && event.mBuffer != _null)
        mBufferManager.ReleaseBuffer(event.mBuffer);
}

void SessionEvents::ProcessCallbacks()
{
    ScopedLock lock(mLock);
    // The lock is held throughout delivery, so only a callback on this same thread can find
    // mQueueEvents at 0 here. Callbacks that raise events enter the lock again, so it has to be
    // re-entrant.
    if (mQueue.Number() == 0 || mQueueEvents == 0)
        return;
    mQueueEvents = 0;
    const double start = Clock::GetPreciseMilliseconds();
    if (DeliverBatch(mQueue.Number(), start))
        DeliverWaitingTicks();
    mQueueEvents = 1;
}

// Delivers number events from the front (update events go to the back);
// 0 when the time bound ended the batch.
_bool SessionEvents::DeliverBatch(_dword number, double start)
{
    // The number is fixed beforehand because update events are appended again and would otherwise
    // keep the loop circling. With packet, update, packet queued and number 3, both packets are
    // delivered and the update alone remains.
    for (_dword i = 0; i < number && mQueue.Number() > 0; i++)
    {
        SessionEvent event = mQueue.Front();
        mQueue.Dequeue();
        if (event.mCode == SessionEvent::_UPDATE_SESSION)
        {
            mQueue.Enqueue(event);
            continue;
        }
        DeliverQueued(event);
        // Checked only after a delivery, so each batch makes progress. From start 100, an event
        // ending at 110 lets the loop go on and one ending at 110.5 stops it; the rest stay
        // queued.
        if (Clock::GetPreciseMilliseconds() - start > _DELIVERY_BOUND_MS)
            return _false;
    }
    return _true;
}

// Runs after a complete batch, when only update events are left. There is no time check, and the
// loop ends because nothing is queued while mQueueEvents is 0.
void SessionEvents::DeliverWaitingTicks()
{
    while (mQueue.Number() > 0 && mQueue.Front().mCode == SessionEvent::_UPDATE_SESSION)
    {
        SessionEvent event = mQueue.Front();
        mQueue.Dequeue();
        DeliverQueued(event);
    }
}

}

// Tessik::SessionEvents: raising, queuing and delivering the six session
// events. An event of an immediate session is delivered at once on the thread
// that raises it. An event of a deferred session is queued whenever no
// delivery is running (a connection-deleted event only when raised on the
// network thread) and delivered by ProcessCallbacks on the caller's thread.
// Every operation runs under the network lock.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Common/Threads/Thread.h"
#include "Source/Network/Sessions/SessionCallbacks.h"
#include "Source/Network/Sessions/SessionPool.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/SocketIO.h"

namespace Tessik
{

class SessionEvents
{
public:
    enum
    {
        _DELIVERY_BOUND_MS = 10,  // ProcessCallbacks stops once more time passed
    };

    SessionEvents(CriticalSection& lock, BufferManager& buffers, SessionPool& sessions, SocketIO& io,
                  const Thread& networkthread);
    // Releases the buffers that queued events hold.
    ~SessionEvents();

    SessionEvents(const SessionEvents&) = delete;
    SessionEvents& operator=(const SessionEvents&) = delete;

    // Sets the callback of event code (1 to 6) for session id, or the
    // manager's default for id 0; asserts "session != _null" and stores
    // nothing for an id without a session.
    void SetCallback(_dword code, void* function, _dword id);

    // The notification steps: each raises its event for the session (asserting
    // "session != _null" when there is none).
    void NotifyCreateConnection(_dword session, _dword connection);
    void NotifyDeleteConnection(_dword session, _dword connection);
    // The buffer gains a reference while the event waits in the queue.
    void NotifyReceivePacket(_dword session, _dword connection, void* data, _dword length, _dword held, void* buffer);
    void NotifyLatency(_dword session, _dword connection, _dword latency);
    void NotifyConnectFailed(_dword session, _dword connection);
    void NotifyUpdateSession(_dword session);

    // Delivers the events queued when it starts, in the order they arose, then
    // the waiting update events, at most one per session; stops once more than
    // 10 ms have passed (measured after each event). Events raised meanwhile
    // are delivered at once, nested. Returns at once when nothing is queued or
    // a delivery is already running.
    void ProcessCallbacks();

    // Calls the packet callback chosen for session; asserts that the callback
    // left the buffer header in front of the data unchanged.
    void CallPacketCallback(SessionCore& session, _dword connection, void* data, _dword length, void* buffer);

    // Events waiting in the queue.
    _dword GetQueuedNumber() const { return mQueue.Number(); }

private:
    void Raise(const SessionEvent& event);
    _bool ShouldQueue(const SessionCore& session, _dword code) const;
    void Enqueue(SessionCore& session, const SessionEvent& event);
    void DropQueuedEvents(SessionCore& session, _dword connection);
    void Deliver(SessionCore& session, const SessionEvent& event);
    void DeliverPacket(SessionCore& session, const SessionEvent& event);
    void DeliverTick(SessionCore& session);
    void DeliverQueued(SessionEvent& event);
    void* Choose(const SessionCore& session, _dword code) const;
    _bool DeliverBatch(_dword number, double start);
    void DeliverWaitingTicks();

    CriticalSection& mLock;
    BufferManager& mBufferManager;
    SessionPool& mSessions;
    SocketIO& mSocketIO;
    const Thread& mNetworkThread;
    SessionCallbacks mDefaults;
    Queue<SessionEvent> mQueue;
    _dword mQueueEvents;  // 1 normally, 0 while ProcessCallbacks delivers
};

}

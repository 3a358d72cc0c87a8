// Tessik::SessionCore: what the network manager keeps and asks of every
// session in its pool: the callbacks, the deferred flag and the delivery marks
// of its events, and the hooks through which event delivery reaches the
// session's connections. Sessions derive from it; all of it runs under the
// network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sessions/SessionCallbacks.h"

namespace Tessik
{

class IBTSession;
class INetworkSession;
class SessionEvents;

class SessionCore
{
public:
    explicit SessionCore(_dword id)
        : mCallbacks(), mDeferred(0), mCallbackDepth(0), mTickQueued(0), mDeleted(0), mCloseAllPostponed(0), mSessionID(id)
    {
    }
    virtual ~SessionCore() {}

    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;

    _dword GetSessionID() const { return mSessionID; }

    // The face the manager's session slots hand out; null when the session
    // has none.
    virtual INetworkSession* GetInterface() = 0;
    // The peer-to-peer face of a BT session; null for every other session.
    virtual IBTSession* GetBTInterface() { return _null; }
    // The session's own update, once per manager update (network thread).
    virtual void Update(_dword now) = 0;
    // 1 while connection is live, so that its packets are still delivered.
    virtual _bool HasConnection(_dword connection) = 0;
    // Before a created event is delivered: the connection takes the session's
    // transfer mode and counts as established.
    virtual void ConnectionEstablished(_dword connection) = 0;
    // Before a deleted event is delivered: the established count drops.
    virtual void ConnectionEnded(_dword connection) = 0;
    // A close-all that was postponed during a callback, without notifications.
    virtual void CloseAllQuietly() = 0;
    // Frees the connections that closed since the last update.
    virtual void PurgeClosedConnections() = 0;
    // Hands one received payload on; the default calls the packet callback
    // through events (a session with its own delivery rules overrides it).
    virtual void DeliverPacket(SessionEvents& events, _dword connection, void* data, _dword length, _dword held,
                               void* buffer);
    // A queued peer-to-peer task call (code 14 release, 15 pause, 16 resume
    // of task); sessions without tasks ignore it.
    virtual void RunTaskCommand(_dword, _dword) {}

    // Delivery state, kept by the manager's event delivery.
    SessionCallbacks mCallbacks;
    _dword mDeferred;           // events are queued for the caller's thread
    _dword mCallbackDepth;      // callbacks of this session running
    _dword mTickQueued;         // an update event waits in the queue
    _dword mDeleted;            // released inside a callback: destroyed at its next update event
    _dword mCloseAllPostponed;  // close-all asked inside a callback: runs at its next update event

private:
    _dword mSessionID;
};

}

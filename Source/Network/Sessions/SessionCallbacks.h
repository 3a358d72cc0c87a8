// The six session callbacks shared by the whole system: plain functions that a
// session (or the network manager, as defaults) names for the events of its
// connections, and the 32-byte record in which a deferred event waits.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

// (session id, connection id): the connection reached its connected phase.
typedef void (*CreateConnectionCallback)(_dword session, _dword connection);
// (session id, connection id): a connected connection closed.
typedef void (*DeleteConnectionCallback)(_dword session, _dword connection);
// (session id, connection id, data, length): a payload arrived. The data lives
// for the call; the callback must not write in front of it.
typedef void (*ReceivePacketCallback)(_dword session, _dword connection, void* data, _dword length);
// (session id, connection id, latency in ms): the smoothed latency changed.
typedef void (*LatencyCallback)(_dword session, _dword connection, _dword latency);
// (session id, connection id): a connect attempt ended without a connection.
typedef void (*ConnectFailedCallback)(_dword session, _dword connection);
// (session id): once per manager update.
typedef void (*UpdateSessionCallback)(_dword session);

struct SessionEvent
{
    enum
    {
        _DROPPED           = 0,  // a queued event that is no longer delivered
        _CREATE_CONNECTION = 1,
        _DELETE_CONNECTION = 2,
        _RECEIVE_PACKET    = 3,
        _LATENCY           = 4,
        _CONNECT_FAILED    = 5,
        _UPDATE_SESSION    = 6,
        _EVENT_NUMBER      = 6,
    };

    _dword mCode;
    _dword mSessionID;
    _dword mConnectionID;
    _dword mLatency;   // event 4
    void* mData;       // event 3
    _dword mLength;    // event 3
    _dword mHeld;      // event 3: 1 for a packet released from the held list
    void* mBuffer;     // event 3: the pooled buffer that holds the data
};

static_assert(sizeof(SessionEvent) == 32, "a deferred event is 32 bytes");

// One callback per event, indexed by event code - 1; null means none.
struct SessionCallbacks
{
    void* mFunctions[SessionEvent::_EVENT_NUMBER];
};

}

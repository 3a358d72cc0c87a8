// Tessik::ConnectionContext: what a connection asks of the session that owns
// it: pooled buffers and sockets, the events it raises and the limits it
// applies to what peers send. Implemented by the network session; tests give a
// connection a context of their own. Everything runs under the network lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BufferManager;
class Connection;
class SocketIO;

class ConnectionContext
{
public:
    virtual BufferManager& GetBufferManager() = 0;
    virtual SocketIO& GetSocketIO() = 0;
    // The connection finished its handshake: it joins the group named for it
    // and the connection-created event is raised.
    virtual void OnConnected(Connection& connection) = 0;
    // One payload arrived; data lives in the pooled buffer (null when the data
    // lives only for the call).
    virtual void OnPayload(Connection& connection, void* data, _dword length, void* buffer) = 0;
    // The connection has a new latency estimate: it is recorded in the
    // statistics and, with notify, the latency event is raised.
    virtual void OnLatency(Connection& connection, _bool notify) = 0;
    // 1 when the session's events are queued for another thread, so that
    // received data must stay valid after the receive returns.
    virtual _bool IsDeferred() = 0;
    // The largest content a peer may announce for a big packet or a
    // compressed container.
    virtual _dword GetMaxContentSize() = 0;
    // Tickcount mode: 1 when every payload carries a tick header; the
    // session's tickcount (0 while none is set); a new tickcount agreed with
    // the peer.
    virtual _bool IsTickcountMode() = 0;
    virtual _dword GetSessionTickcount() = 0;
    virtual void AdoptSessionTickcount(_dword tickcount) = 0;

protected:
    ~ConnectionContext() {}
};

}

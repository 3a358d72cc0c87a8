// Tessik::SocketIO: the overlapped calls on the socket table's records: accept,
// connect (ConnectEx, or an event-driven fallback when the platform lacks it),
// send, receive, send-to and receive-from, with their would-block retries and
// the send limit's waiting queue. Every call runs under the network lock, and
// a call that returns 0 leaves the operation record to its caller to release.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/NetworkOperation.h"
#include "Source/Network/Sockets/SocketRecord.h"
#include "Source/Network/Sockets/SocketTable.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

class SocketIO
{
public:
    enum
    {
        // Bytes a socket may hold back in its waiting queue; a send beyond
        // them fails, so a peer that never reads cannot make it grow for ever.
        _MAX_WAITING_BYTES = 4 * 1024 * 1024,
        // Would-block answers retried before a call gives up.
        _MAX_RETRIES = 1000,
    };

    SocketIO(CriticalSection& lock, SocketTable& sockets, BufferManager& buffers, NetworkStatistic& statistic);

    SocketIO(const SocketIO&) = delete;
    SocketIO& operator=(const SocketIO&) = delete;

    CriticalSection& GetLock() { return mLock; }
    SocketTable& GetSockets() { return mSockets; }
    BufferManager& GetBufferManager() { return mBufferManager; }
    NetworkStatistic& GetNetworkStatistic() { return mNetworkStatistic; }

    // Posts an accept on the listening socket for the accepting record (its
    // output buffer is the operation's); 1 when posted.
    _bool Accept(SocketRecord& listening, SocketRecord& accepting, NetworkOperation* operation);
    // Starts a connect to address: ConnectEx when the platform has it, else an
    // event object that the network thread polls (PendingConnects); 1 when
    // started, 0 also when the destination guard refuses address.
    _bool Connect(SocketRecord& socket, NetworkOperation* operation, const Address& address);
    // Posts a TCP send, or queues it behind earlier ones or the send limit; 0
    // when it fails or would exceed the waiting bytes (reported).
    _bool SendTCP(SocketRecord& socket, NetworkOperation* operation);
    // The same for a UDP datagram to address; 0 also when the destination
    // guard refuses address.
    _bool SendUDP(SocketRecord& socket, NetworkOperation* operation, const Address& address);
    // Posts a receive (TCP) or receive-from (UDP) into the operation's buffer.
    _bool Receive(SocketRecord& socket, NetworkOperation* operation);
    // After a send completed: posts waiting sends while the socket is not busy.
    void ReissueWaitingSends(SocketRecord& socket);

    // Connects started through the fallback, in order; the network thread
    // finishes them.
    Array<NetworkOperation*>& GetPendingConnects() { return mPendingConnects; }
    // 1 when a fallback connect's event object is signalled (polled without
    // waiting).
    _bool IsConnectSignalled(const NetworkOperation* operation);
    // Ends a fallback connect: reads its result, cancels the event selection
    // and closes the event. Returns the connect's error code (0 = connected).
    _dword FinishPendingConnect(NetworkOperation* operation);
    // Removes a session connection's pending connect (closing its event) and
    // releases the record; nothing when there is none.
    void RemovePendingConnect(_dword session, _dword connection);

    // Test hook: 1 makes every connect take the fallback, as on a platform
    // without ConnectEx.
    void SetConnectFallback(_bool on) { mForceConnectFallback = on; }

private:
    enum PostResult
    {
        _POSTED,
        _WOULD_BLOCK,
        _FAILED,
    };

    // What a post's answer means for its record, the one place that reads
    // it: posted when a completion will still reach the port (the call
    // succeeded, is pending, or found a datagram too large for a receive-
    // from's buffer), so the record belongs to the port until then; would-
    // block for a retry; failed otherwise, the record staying the caller's.
    static PostResult ClassifyPost(const NetworkOperation& operation, _bool succeeded);
    // Runs post until it answers something other than would-block, sleeping
    // alertably for milliseconds between attempts (at most _MAX_RETRIES).
    template <typename Post>
    static PostResult Retrying(Post post, _dword milliseconds);

    _bool Send(SocketRecord& socket, NetworkOperation* operation);
    _bool Hold(SocketRecord& socket, NetworkOperation* operation);
    PostResult PostSend(SocketRecord& socket, NetworkOperation* operation);
    PostResult PostReceive(SocketRecord& socket, NetworkOperation* operation);
    PostResult PostAccept(SocketRecord& listening, SocketRecord& accepting, NetworkOperation* operation);
    PostResult PostConnectEx(void* connectex, SocketRecord& socket, NetworkOperation* operation);
    _bool ConnectWithEvent(SocketRecord& socket, NetworkOperation* operation);
    void* GetConnectEx(SocketRecord& socket);

    CriticalSection& mLock;
    SocketTable& mSockets;
    BufferManager& mBufferManager;
    NetworkStatistic& mNetworkStatistic;
    Array<NetworkOperation*> mPendingConnects;
    _bool mForceConnectFallback;
};

}

/*
 * Starts overlapped accepts, connects, sends and receives and sorts each outcome into posted,
 * would-block or failed. Each start fills in the record's type and socket index and counts it as
 * posted before the system call. A true result means the record now belongs to the completion
 * port, the socket's waiting queue or the list of pending connects; a false one leaves it with the
 * caller, who must release it. Blocked accepts, ConnectEx calls and receives are retried on the
 * spot, whereas blocked sends wait in the queue for ReissueWaitingSends.
 */
#include "Source/Network/Sockets/SocketIO.h"

#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/DestinationGuard.h"
#include "Source/Network/Sockets/SocketSystem.h"

#include <winsock2.h>
#include <mswsock.h>

namespace Tessik
{

static_assert(sizeof(OverlappedArea) == sizeof(OVERLAPPED), "the operation starts with an OVERLAPPED");

namespace
{

// AcceptEx wants 16 bytes more than the address itself for each of its two addresses: 32 each, so
// the record's buffer needs room for 64.
const DWORD _ACCEPT_ADDRESS_BYTES = sizeof(sockaddr_in) + 16;

OVERLAPPED* OverlappedOf(NetworkOperation* operation)
{
    return reinterpret_cast<OVERLAPPED*>(&operation->mOverlapped);
}

sockaddr* SocketAddressOf(NetworkOperation* operation)
{
    return reinterpret_cast<sockaddr*>(&operation->mAddress);
}

}

SocketIO::SocketIO(CriticalSection& lock, SocketTable& sockets, BufferManager& buffers, NetworkStatistic& statistic)
    : mLock(lock), mSockets(sockets), mBufferManager(buffers), mNetworkStatistic(statistic), mPendingConnects(20, 10),
      mForceConnectFallback(_false)
{
}

// Immediate success and WSA_IO_PENDING are the same to the caller: either way the port gets a
// completion, so the record must not be released yet. Has to run straight after the socket call,
// before anything else changes the thread's last error.
SocketIO::PostResult SocketIO::ClassifyPost(const NetworkOperation& operation, _bool succeeded)
{
    if (succeeded)
        return _POSTED;
    const int error = ::WSAGetLastError();
    if (error == WSA_IO_PENDING)
        return _POSTED;
    if (error == WSAEWOULDBLOCK)
        return _WOULD_BLOCK;
    // A datagram larger than the buffer fails the receive-from at once, yet
    // the system still queues its completion (with the same error) to the
    // port, as it does when the receive was pending: the record is the port's.
    if (error == WSAEMSGSIZE && operation.mType == NetworkOperation::_TYPE_UDP_RECEIVE)
        return _POSTED;
    return _FAILED;
}

// post is called again only after _WOULD_BLOCK; when all _MAX_RETRIES attempts end that way, the
// result is _FAILED. A pause of 0 ms merely gives up the time slice.
template <typename Post>
SocketIO::PostResult SocketIO::Retrying(Post post, _dword milliseconds)
{
    for (_dword attempt = 0; attempt < _MAX_RETRIES; attempt++)
    {
        const PostResult result = post();
        if (result != _WOULD_BLOCK)
            return result;
        ::SleepEx(milliseconds, TRUE);
    }
    return _FAILED;
}

_bool SocketIO::Accept(SocketRecord& listening, SocketRecord& accepting, NetworkOperation* operation)
{
    operation->mType = NetworkOperation::_TYPE_TCP_ACCEPT;
    operation->mSocket = accepting.mIndex;
    mNetworkStatistic.CountOperationPosted(operation->mType);
    return Retrying([&] { return PostAccept(listening, accepting, operation); }, 1) == _POSTED;
}

SocketIO::PostResult SocketIO::PostAccept(SocketRecord& listening, SocketRecord& accepting, NetworkOperation* operation)
{
    DWORD bytes = 0;
    const BOOL accepted = ::AcceptEx(listening.mHandle, accepting.mHandle, operation->mData, 0, _ACCEPT_ADDRESS_BYTES,
                                     _ACCEPT_ADDRESS_BYTES, &bytes, OverlappedOf(operation));
    return ClassifyPost(*operation, accepted != FALSE);
}

void* SocketIO::GetConnectEx(SocketRecord& socket)
{
    if (mForceConnectFallback)
        return _null;
    // The address is asked for through this socket, since it belongs to the socket's provider; a
    // failed query sends Connect to the event fallback.
    GUID guid = WSAID_CONNECTEX;
    LPFN_CONNECTEX connectex = _null;
    DWORD bytes = 0;
    if (::WSAIoctl(socket.mHandle, SIO_GET_EXTENSION_FUNCTION_POINTER, &guid, sizeof(guid), &connectex,
                   sizeof(connectex), &bytes, _null, _null) != 0)
        return _null;
    return reinterpret_cast<void*>(connectex);
}

_bool SocketIO::Connect(SocketRecord& socket, NetworkOperation* operation, const Address& address)
{
    operation->mType = NetworkOperation::_TYPE_TCP_CONNECT;
    operation->mSocket = socket.mIndex;
    SocketSystem::ToSocketAddress(address, operation->mAddress);
    mNetworkStatistic.CountOperationPosted(operation->mType);
    // Comes after the count, because the caller still releases a refused record and
    // ReleaseOperation counts it as finished.
    if (!DestinationGuard::Admits(address))
        return _false;
    void* connectex = GetConnectEx(socket);
    if (connectex == _null)
        return ConnectWithEvent(socket, operation);
    return Retrying([&] { return PostConnectEx(connectex, socket, operation); }, 0) == _POSTED;
}

SocketIO::PostResult SocketIO::PostConnectEx(void* connectex, SocketRecord& socket, NetworkOperation* operation)
{
    const LPFN_CONNECTEX call = reinterpret_cast<LPFN_CONNECTEX>(connectex);
    const BOOL connected =
        call(socket.mHandle, SocketAddressOf(operation), sizeof(sockaddr_in), _null, 0, _null, OverlappedOf(operation));
    return ClassifyPost(*operation, connected != FALSE);
}

// WSAEventSelect also makes the socket non-blocking, so WSAConnect normally answers
// WSAEWOULDBLOCK, which here means started. No completion reaches the port on this path: the
// record waits in mPendingConnects with its event, for IsConnectSignalled to poll and
// FinishPendingConnect to end.
_bool SocketIO::ConnectWithEvent(SocketRecord& socket, NetworkOperation* operation)
{
    WSAEVENT event = ::WSACreateEvent();
    if (event == WSA_INVALID_EVENT)
        return _false;
    if (::WSAEventSelect(socket.mHandle, event, FD_CONNECT) != 0)
    {
        ::WSACloseEvent(event);
        return _false;
    }
    if (::WSAConnect(socket.mHandle, SocketAddressOf(operation), sizeof(sockaddr_in), _null, _null, _null, _null) != 0 &&
        ::WSAGetLastError() != WSAEWOULDBLOCK)
    {
        ::WSAEventSelect(socket.mHandle, _null, 0);
        ::WSACloseEvent(event);
        return _false;
    }
    operation->mOverlapped.mEvent = event;
    mPendingConnects.Append(operation);
    return _true;
}

_bool SocketIO::IsConnectSignalled(const NetworkOperation* operation)
{
    return ::WaitForSingleObject(operation->mOverlapped.mEvent, 0) == WAIT_OBJECT_0;
}

// Returns 0 for a made connection, otherwise the error: WSAENOTSOCK when the socket is gone,
// WSAEWOULDBLOCK when the connect has not ended yet. It closes the event but leaves the record and
// its place in mPendingConnects to the caller.
_dword SocketIO::FinishPendingConnect(NetworkOperation* operation)
{
    WSAEVENT event = operation->mOverlapped.mEvent;
    _dword error = WSAENOTSOCK;
    SocketRecord* socket = mSockets.GetSocket(operation->mSocket);
    if (socket != _null)
    {
        WSANETWORKEVENTS events = {};
        if (::WSAEnumNetworkEvents(socket->mHandle, event, &events) != 0)
            error = (_dword) ::WSAGetLastError();
        else
            error = (events.lNetworkEvents & FD_CONNECT) ? (_dword) events.iErrorCode[FD_CONNECT_BIT] : WSAEWOULDBLOCK;
        ::WSAEventSelect(socket->mHandle, _null, 0);
    }
    ::WSACloseEvent(event);
    operation->mOverlapped.mEvent = _null;
    return error;
}

void SocketIO::RemovePendingConnect(_dword session, _dword connection)
{
    for (_dword i = 0; i < mPendingConnects.Number(); i++)
    {
        NetworkOperation* operation = mPendingConnects[i];
        if (operation->mSessionID != session || operation->mConnectionID != connection)
            continue;
        // Must come before the release, as the event's handle is kept in the record.
        FinishPendingConnect(operation);
        mPendingConnects.Remove(i);
        mBufferManager.ReleaseOperation(operation);
        return;
    }
}

_bool SocketIO::SendTCP(SocketRecord& socket, NetworkOperation* operation)
{
    operation->mType = NetworkOperation::_TYPE_TCP_SEND;
    operation->mSocket = socket.mIndex;
    return Send(socket, operation);
}

_bool SocketIO::SendUDP(SocketRecord& socket, NetworkOperation* operation, const Address& address)
{
    operation->mType = NetworkOperation::_TYPE_UDP_SEND;
    operation->mSocket = socket.mIndex;
    // The address goes into the record because a held send is posted later, when the parameter is
    // gone.
    SocketSystem::ToSocketAddress(address, operation->mAddress);
    if (DestinationGuard::Admits(address))
        return Send(socket, operation);
    // Counted as posted like every failed send, so that its release balances.
    mNetworkStatistic.CountOperationPosted(operation->mType);
    return _false;
}

_bool SocketIO::Send(SocketRecord& socket, NetworkOperation* operation)
{
    mNetworkStatistic.CountOperationPosted(operation->mType);
    // With sends already waiting, a new one joins them even if the socket could take it; otherwise
    // it would overtake them.
    if (socket.mWaitingSends.Number() > 0 || socket.IsBusy())
        return Hold(socket, operation);
    const PostResult result = PostSend(socket, operation);
    if (result == _WOULD_BLOCK)
        return Hold(socket, operation);
    return result == _POSTED;
}

_bool SocketIO::Hold(SocketRecord& socket, NetworkOperation* operation)
{
    // Compares with the room left instead of adding, so a huge mLength cannot wrap the sum; this
    // keeps mWaitingBytes at or below _MAX_WAITING_BYTES. With room for 100 bytes, 100 fit and 101
    // are refused.
    if (operation->mLength > _MAX_WAITING_BYTES - socket.mWaitingBytes)
    {
        AddressText::TraceLine(L"[NK] Send Queue Full %s\r\n", mSockets.GetLocalAddress(socket));
        return _false;
    }
    socket.mWaitingSends.Enqueue(operation);
    socket.mWaitingBytes += operation->mLength;
    return _true;
}

SocketIO::PostResult SocketIO::PostSend(SocketRecord& socket, NetworkOperation* operation)
{
    // The descriptor may live on the stack, since Winsock copies it during the call; the data it
    // points to must last until the completion.
    WSABUF buffer = { operation->mLength, static_cast<char*>(operation->mData) };
    DWORD sent = 0;
    const int result = operation->mType == NetworkOperation::_TYPE_UDP_SEND
                           ? ::WSASendTo(socket.mHandle, &buffer, 1, &sent, 0, SocketAddressOf(operation),
                                         sizeof(sockaddr_in), OverlappedOf(operation), _null)
                           : ::WSASend(socket.mHandle, &buffer, 1, &sent, 0, OverlappedOf(operation), _null);
    const PostResult posted = ClassifyPost(*operation, result == 0);
    if (posted == _POSTED)
        socket.mPendingSends++;
    return posted;
}

void SocketIO::ReissueWaitingSends(SocketRecord& socket)
{
    while (socket.mWaitingSends.Number() > 0 && !socket.IsBusy())
    {
        // Only looked at, so that a send that blocks again keeps its place at the head.
        NetworkOperation* operation = socket.mWaitingSends.Front();
        const PostResult result = PostSend(socket, operation);
        if (result == _WOULD_BLOCK)
            return;
        socket.mWaitingSends.Dequeue();
        socket.mWaitingBytes -= operation->mLength;
        // No caller is left to take a failed send back, so it is released here and the loop goes
        // on with the next.
        if (result == _FAILED)
            mBufferManager.ReleaseOperation(operation);
    }
}

_bool SocketIO::Receive(SocketRecord& socket, NetworkOperation* operation)
{
    // Set before the post, as ClassifyPost needs the type to tell a datagram that was too large
    // from a real failure.
    operation->mType =
        socket.mKind == SocketRecord::_KIND_UDP ? NetworkOperation::_TYPE_UDP_RECEIVE : NetworkOperation::_TYPE_TCP_RECEIVE;
    operation->mSocket = socket.mIndex;
    mNetworkStatistic.CountOperationPosted(operation->mType);
    return Retrying([&] { return PostReceive(socket, operation); }, 1) == _POSTED;
}

SocketIO::PostResult SocketIO::PostReceive(SocketRecord& socket, NetworkOperation* operation)
{
    WSABUF buffer = { operation->mLength, static_cast<char*>(operation->mData) };
    DWORD received = 0;
    // The system writes the flags back when the receive completes, so they
    // live in the record (the offset words, which sockets do not use).
    DWORD* flags = reinterpret_cast<DWORD*>(&operation->mOverlapped.mOffset);
    // The system overwrites this with the length of the sender's address, so each attempt sets it
    // anew.
    operation->mAddressLength = sizeof(sockaddr_in);
    const int result = socket.mKind == SocketRecord::_KIND_UDP
                           ? ::WSARecvFrom(socket.mHandle, &buffer, 1, &received, flags, SocketAddressOf(operation),
                                           &operation->mAddressLength, OverlappedOf(operation), _null)
                           : ::WSARecv(socket.mHandle, &buffer, 1, &received, flags, OverlappedOf(operation), _null);
    const PostResult posted = ClassifyPost(*operation, result == 0);
    if (posted == _POSTED)
        socket.mPendingReceives++;
    return posted;
}

}

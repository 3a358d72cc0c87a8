/*
 * Carries out the calls of the raw TCP and UDP wrappers on their socket record through SocketIO.
 * Each transfer follows one path: look up the record, allocate an operation, name the wrapper in
 * it, post it, and release it here if the post returns 0. After a 1 the operation is no longer the
 * wrapper's to touch. PostAccept, PostReceive and PostReceiveNaming take no lock themselves, so
 * their caller must hold the network lock.
 */
#include "Source/Network/Sockets/SocketWrapper.h"

#include "Source/Network/Sockets/SocketSystem.h"

namespace Tessik
{

// A null destination selects the TCP send, any other the UDP one. A result of 1 can also mean that
// the send was queued behind earlier ones, not that it has left.
_bool SocketWrapperBase::SendCopy(void* wrapper, const void* data, _dword length, const Address* destination)
{
    ScopedLock lock(mSocketIO->GetLock());
    SocketRecord* socket = Record();
    if (socket == _null)
        return _false;
    const BufferManager::Piece piece = { data, length };
    NetworkOperation* operation = mSocketIO->GetBufferManager().AllocGatherOperation(&piece, 1, _true);
    if (operation == _null)
        return _false;
    // Set before the send, because a posted operation belongs to the port.
    operation->mWrapper = wrapper;
    const _bool sent = destination == _null ? mSocketIO->SendTCP(*socket, operation)
                                            : mSocketIO->SendUDP(*socket, operation, *destination);
    if (!sent)
        mSocketIO->GetBufferManager().ReleaseOperation(operation);
    return sent;
}

_bool SocketWrapperBase::PostReceiveNaming(void* wrapper)
{
    SocketRecord* socket = Record();
    if (socket == _null)
        return _false;
    NetworkOperation* operation = mSocketIO->GetBufferManager().AllocReceiveOperation();
    if (operation == _null)
        return _false;
    operation->mWrapper = wrapper;
    if (mSocketIO->Receive(*socket, operation))
        return _true;
    mSocketIO->GetBufferManager().ReleaseOperation(operation);
    return _false;
}

// Fills the caller's result and returns the same pointer; without a record it becomes the default
// Address. The lock also covers the table's address cache, which this read may fill.
Address* SocketWrapperBase::ReadAddress(Address* result, _bool remote)
{
    ScopedLock lock(mSocketIO->GetLock());
    SocketRecord* socket = Record();
    SocketTable& sockets = mSocketIO->GetSockets();
    *result = socket == _null ? Address() : remote ? sockets.GetRemoteAddress(*socket) : sockets.GetLocalAddress(*socket);
    return result;
}

void TCPSocketWrapper::SetUserData(void* value)
{
    mUserData = value;
}

void* TCPSocketWrapper::GetUserData()
{
    return mUserData;
}

_bool TCPSocketWrapper::Listen(int backlog)
{
    ScopedLock lock(mSocketIO->GetLock());
    SocketRecord* socket = Record();
    if (socket == _null || !SocketSystem::Listen(socket->mHandle, backlog))
        return _false;
    // The results are not looked at: a return of 1 says that the socket listens, not that every
    // accept was posted. The lock taken above covers PostAccept too.
    for (_dword i = 0; i < _ACCEPT_NUMBER; i++)
        PostAccept(SocketRecord::_USAGE_RAW);
    return _true;
}

// An overlapped accept needs its socket made in advance, so each call creates a fresh record for
// the next peer. On success that record stays in the table with no reference.
_bool TCPSocketWrapper::PostAccept(int usage)
{
    SocketRecord* listening = Record();
    if (listening == _null)
        return _false;
    SocketTable& sockets = mSocketIO->GetSockets();
    SocketRecord* accepting = sockets.CreateSocket(SocketRecord::_KIND_TCP, usage);
    if (accepting == _null)
        return _false;
    // The new socket is not bound, so the platform could not name it yet. Presetting the
    // listener's address, say port 5000, makes GetLocalAddress answer with port 5000 from the
    // cache.
    accepting->mLocalAddress = sockets.GetLocalAddress(*listening);
    NetworkOperation* operation = mSocketIO->GetBufferManager().AllocReceiveOperation();
    if (operation != _null)
    {
        // Converted to the interface before it becomes a void pointer: whoever reads it back must
        // cast to that same type, and the interface's address may differ from that of this object.
        operation->mWrapper = static_cast<ITCPSocket*>(this);
        if (mSocketIO->Accept(*listening, *accepting, operation))
            return _true;
        mSocketIO->GetBufferManager().ReleaseOperation(operation);
    }
    // Reached when either the allocation or the accept failed. The record has no references, so
    // this one call closes it.
    sockets.FreeSocket(accepting->mIndex);
    return _false;
}

_bool TCPSocketWrapper::PostReceive()
{
    return PostReceiveNaming(static_cast<ITCPSocket*>(this));
}

_bool TCPSocketWrapper::Connect(const Address& address)
{
    ScopedLock lock(mSocketIO->GetLock());
    SocketRecord* socket = Record();
    if (socket == _null)
        return _false;
    // Entered before the connect starts, so address queries answer with the target at once and a
    // search for unconnected sockets passes this one over.
    socket->mRemoteAddress = address;
    NetworkOperation* operation = mSocketIO->GetBufferManager().AllocOperation(_null, 0);
    if (operation == _null)
        return _false;
    operation->mWrapper = static_cast<ITCPSocket*>(this);
    if (mSocketIO->Connect(*socket, operation, address))
        return _true;
    mSocketIO->GetBufferManager().ReleaseOperation(operation);
    return _false;
}

_bool TCPSocketWrapper::Send(const void* data, _dword length)
{
    return SendCopy(static_cast<ITCPSocket*>(this), data, length, _null);
}

Address* TCPSocketWrapper::GetLocalAddress(Address* result)
{
    return ReadAddress(result, _false);
}

Address* TCPSocketWrapper::GetRemoteAddress(Address* result)
{
    return ReadAddress(result, _true);
}

void UDPSocketWrapper::SetUserData(void* value)
{
    mUserData = value;
}

void* UDPSocketWrapper::GetUserData()
{
    return mUserData;
}

_bool UDPSocketWrapper::Receive()
{
    // Taken here because PostReceiveNaming expects the lock to be held.
    ScopedLock lock(mSocketIO->GetLock());
    return PostReceiveNaming(static_cast<IUDPSocket*>(this));
}

_bool UDPSocketWrapper::SendTo(const Address& address, const void* data, _dword length)
{
    // The address is never null here, which sends SendCopy down its datagram path.
    return SendCopy(static_cast<IUDPSocket*>(this), data, length, &address);
}

}

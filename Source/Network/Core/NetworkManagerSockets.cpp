/*
 * Opens and releases the raw sockets that callers use directly, without a session. Both kinds
 * share two templates that work under mLock: one opens a table record and wraps its index, the
 * other frees the record and deletes the wrapper.
 */
#include "Source/Network/Core/NetworkManager.h"

#include "Source/Network/Sockets/SocketWrapper.h"

namespace Tessik
{

template <typename Wrapper, typename Face>
Face* NetworkManager::OpenRawSocket(const Address& bindaddress)
{
    ScopedLock lock(mLock);
    SocketRecord* socket = mSockets.OpenSocket(bindaddress, SocketRecord::_USAGE_RAW);
    if (socket == _null)
        return _null;
    socket->mRefCount = 1;
    return new Wrapper(mSocketIO, socket->mIndex);
}

// The downcast is unchecked, so the pointer must come from the matching Create call. The index has
// to be read before the wrapper is deleted.
template <typename Wrapper, typename Face>
void NetworkManager::ReleaseRawSocket(Face** socket)
{
    ScopedLock lock(mLock);
    if (socket == _null || *socket == _null)
        return;
    Wrapper* wrapper = static_cast<Wrapper*>(*socket);
    mSockets.FreeSocket(wrapper->GetSocketIndex());
    delete wrapper;
    *socket = _null;
}

ITCPSocket* NetworkManager::CreateTCPSocket(const Address& bindaddress)
{
    TESSIK_ASSERT( bindaddress.mType == Address::_TYPE_TCP );
    // Still refuses the wrong address type in builds where the assertion compiles to nothing.
    if (bindaddress.mType != Address::_TYPE_TCP)
        return _null;
    return OpenRawSocket<TCPSocketWrapper, ITCPSocket>(bindaddress);
}

void NetworkManager::ReleaseTCPSocket(ITCPSocket** socket)
{
    ReleaseRawSocket<TCPSocketWrapper, ITCPSocket>(socket);
}

IUDPSocket* NetworkManager::CreateUDPSocket(const Address& bindaddress)
{
    TESSIK_ASSERT( bindaddress.mType == Address::_TYPE_UDP );
    if (bindaddress.mType != Address::_TYPE_UDP)
        return _null;
    return OpenRawSocket<UDPSocketWrapper, IUDPSocket>(bindaddress);
}

void NetworkManager::ReleaseUDPSocket(IUDPSocket** socket)
{
    ReleaseRawSocket<UDPSocketWrapper, IUDPSocket>(socket);
}

}

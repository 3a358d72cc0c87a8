#include "Source/Network/Core/NetworkManager.h"

#include "Source/Network/Sessions/SessionCompletion.h"
#include "Source/Network/Sockets/SocketSystem.h"
#include "Source/Network/Sockets/SocketWrapper.h"

namespace Tessik
{

namespace
{

TCPSocketWrapper* TCPWrapperOf(const NetworkOperation* operation)
{
    return static_cast<TCPSocketWrapper*>(static_cast<ITCPSocket*>(operation->mWrapper));
}

UDPSocketWrapper* UDPWrapperOf(const NetworkOperation* operation)
{
    return static_cast<UDPSocketWrapper*>(static_cast<IUDPSocket*>(operation->mWrapper));
}

}

// A successful completion, by operation type. Raw wrappers go to the raw
// callbacks; session sockets belong to the sessions' connections.
void NetworkManager::ProcessOperation(NetworkOperation* operation, _dword key, _dword bytes)
{
    switch (operation->mType)
    {
    case NetworkOperation::_TYPE_TCP_ACCEPT:
        DispatchAccept(operation, key);
        break;
    case NetworkOperation::_TYPE_TCP_CONNECT:
        if (operation->mWrapper != _null)
        {
            SocketRecord* socket = mSockets.GetSocket(operation->mSocket);
            SocketSystem::UpdateConnectContext(socket->mHandle);
            FinishRawConnect(operation, 0);
        }
        break;
    case NetworkOperation::_TYPE_TCP_SEND:
        NetworkStatistic::CountTraffic(mNetworkStatistic.mTCPSend, bytes);
        break;
    case NetworkOperation::_TYPE_TCP_RECEIVE:
        NetworkStatistic::CountTraffic(mNetworkStatistic.mTCPReceive, bytes);
        DispatchRawReceive(operation, bytes);
        break;
    case NetworkOperation::_TYPE_UDP_SEND:
        NetworkStatistic::CountTraffic(mNetworkStatistic.mUDPSend, bytes);
        break;
    case NetworkOperation::_TYPE_UDP_RECEIVE:
        NetworkStatistic::CountTraffic(mNetworkStatistic.mUDPReceive, bytes);
        DispatchRawReceive(operation, bytes);
        break;
    }
    if (operation->mWrapper == _null)
        SessionCompletion::Process(*this, operation, key, bytes);
}

// The accepted socket becomes a wrapper of its own for the accept callback,
// and a new accept takes its place on the listening socket.
void NetworkManager::DispatchAccept(NetworkOperation* operation, _dword key)
{
    SocketRecord* accepted = mSockets.GetSocket(operation->mSocket);
    SocketRecord* listening = mSockets.GetSocket(key);
    if (operation->mWrapper == _null)
        return;
    if (listening == _null)
    {
        mSockets.FreeSocket(accepted->mIndex);
        return;
    }
    SocketSystem::UpdateAcceptContext(accepted->mHandle, listening->mHandle);
    TCPWrapperOf(operation)->PostAccept(SocketRecord::_USAGE_HELPER);
    accepted->mRemoteAddress = SocketSystem::GetAcceptRemoteAddress(operation->mData);
    if (mTCPAcceptCallback == _null)
    {
        mSockets.FreeSocket(accepted->mIndex);
        return;
    }
    accepted->mRefCount = 1;
    TCPSocketWrapper* wrapper = new TCPSocketWrapper(mSocketIO, accepted->mIndex);
    wrapper->PostReceive();
    mTCPAcceptCallback(wrapper);
}

void NetworkManager::DispatchRawReceive(NetworkOperation* operation, _dword bytes)
{
    if (operation->mWrapper == _null)
        return;
    if (operation->mType == NetworkOperation::_TYPE_TCP_RECEIVE)
    {
        TCPSocketWrapper* wrapper = TCPWrapperOf(operation);
        wrapper->PostReceive();
        if (mTCPReceiveCallback != _null)
            mTCPReceiveCallback(wrapper, operation->mData, bytes);
        return;
    }
    // The manager posts the next datagram receive once this one is released.
    const Address sender = SocketSystem::FromSocketAddress(operation->mAddress, Address::_TYPE_UDP);
    if (mUDPReceiveCallback != _null)
        mUDPReceiveCallback(UDPWrapperOf(operation), &sender, operation->mData, bytes);
}

// A raw connect ended (through the port or the event fallback): a connected
// socket starts receiving, then the callback learns the result.
void NetworkManager::FinishRawConnect(NetworkOperation* operation, _dword error)
{
    TCPSocketWrapper* wrapper = TCPWrapperOf(operation);
    if (error == 0)
        wrapper->PostReceive();
    if (mTCPConnectCallback != _null)
        mTCPConnectCallback(wrapper, error);
}

// A failed completion other than a datagram's: raw wrappers hear of failed
// connects and receives; a socket that nobody owns yet (an accepted one) is
// closed, and a failed accept is replaced by a new one.
void NetworkManager::ProcessFailure(NetworkOperation* operation, _dword key, _dword error)
{
    if (operation->mWrapper == _null)
        return SessionCompletion::ProcessFailure(*this, operation, key);
    if (operation->mWrapper != _null && operation->mType == NetworkOperation::_TYPE_TCP_CONNECT)
        FinishRawConnect(operation, error);
    else if (operation->mWrapper != _null && operation->mType == NetworkOperation::_TYPE_TCP_RECEIVE &&
             mTCPErrorCallback != _null)
        mTCPErrorCallback(TCPWrapperOf(operation), error);
    SocketRecord* socket = mSockets.GetSocket(operation->mSocket);
    if (socket == _null || socket->mRefCount != 0)
        return;
    if (operation->mType == NetworkOperation::_TYPE_TCP_ACCEPT && operation->mWrapper != _null &&
        mSockets.GetSocket(key) != _null)
        TCPWrapperOf(operation)->PostAccept(SocketRecord::_USAGE_HELPER);
    mSockets.FreeSocket(socket->mIndex);
}

}

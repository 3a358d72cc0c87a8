// Tessik::TCPSocketWrapper and Tessik::UDPSocketWrapper: the raw sockets of the
// network manager. Each names its socket record by index (usage code -1) and
// holds one reference on it; the manager's release slots free both.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/INetworkSocket.h"
#include "Source/Network/Sockets/SocketIO.h"

namespace Tessik
{

// What both wrappers share: the socket layer, the record's index, user data.
class SocketWrapperBase
{
public:
    SocketWrapperBase(SocketIO& io, _dword socket) : mSocketIO(&io), mSocket(socket), mUserData(_null) {}

    _dword GetSocketIndex() const { return mSocket; }

protected:
    // The record, or null when it is gone.
    SocketRecord* Record() { return mSocketIO->GetSockets().GetSocket(mSocket); }
    // Sends a copy of the bytes in a record naming wrapper: over TCP, or as a
    // datagram to destination when one is given. Takes the network lock.
    _bool SendCopy(void* wrapper, const void* data, _dword length, const Address* destination);
    // Posts a receive whose completion names wrapper; 1 when posted.
    _bool PostReceiveNaming(void* wrapper);
    // The cached local or remote Address of the record, {} when it is gone.
    Address* ReadAddress(Address* result, _bool remote);

    SocketIO* mSocketIO;
    _dword mSocket;
    void* mUserData;
};

class TCPSocketWrapper final : public ITCPSocket, public SocketWrapperBase
{
public:
    enum
    {
        _ACCEPT_NUMBER = 16,
    };

    TCPSocketWrapper(SocketIO& io, _dword socket) : SocketWrapperBase(io, socket) {}

    void SetUserData(void* value) override;
    void* GetUserData() override;
    _bool Listen(int backlog) override;
    _bool Connect(const Address& address) override;
    _bool Send(const void* data, _dword length) override;
    Address* GetLocalAddress(Address* result) override;
    Address* GetRemoteAddress(Address* result) override;

    // Posts one accept on this listening socket with a new record of usage
    // code; 1 when posted (else nothing is left behind).
    _bool PostAccept(int usage);
    // Posts a receive on this socket; 1 when posted.
    _bool PostReceive();
};

class UDPSocketWrapper final : public IUDPSocket, public SocketWrapperBase
{
public:
    UDPSocketWrapper(SocketIO& io, _dword socket) : SocketWrapperBase(io, socket) {}

    void SetUserData(void* value) override;
    void* GetUserData() override;
    _bool Receive() override;
    _bool SendTo(const Address& address, const void* data, _dword length) override;
};

}

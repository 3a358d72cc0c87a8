// Tessik::ITCPSocket and Tessik::IUDPSocket: raw socket access through the
// network manager, for callers that speak their own protocol. Completions go
// to the manager's raw-socket callbacks on the network thread. Both cross
// module boundaries: slots in this order, no destructor slot (release through
// the manager), every call takes the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class ITCPSocket
{
public:
    // A value of the caller's, kept with the socket (0 at first).
    virtual void SetUserData(void* value) = 0;
    virtual void* GetUserData() = 0;
    // Listens with backlog and posts 16 accepts; 1 on success. Each accepted
    // connection reaches the TCP accept callback as a new socket.
    virtual _bool Listen(int backlog) = 0;
    // Starts a connect to address; 1 when started. The TCP connect callback
    // reports its end.
    virtual _bool Connect(const Address& address) = 0;
    // Sends a copy of the bytes (queued while earlier sends are pending); 0 on
    // failure.
    virtual _bool Send(const void* data, _dword length) = 0;
    // The bound and the connected Address, into result; returns result.
    virtual Address* GetLocalAddress(Address* result) = 0;
    virtual Address* GetRemoteAddress(Address* result) = 0;
};

class IUDPSocket
{
public:
    virtual void SetUserData(void* value) = 0;
    virtual void* GetUserData() = 0;
    // Posts a receive of up to 1280 bytes; 1 when posted. Every completion
    // posts the next one, so one call keeps the socket receiving.
    virtual _bool Receive() = 0;
    // Sends a copy of the bytes to address; 0 on failure.
    virtual _bool SendTo(const Address& address, const void* data, _dword length) = 0;
};

}

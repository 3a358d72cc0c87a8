// Tessik::SocketSystem: the Winsock calls that create, configure, bind, name
// and close the network manager's sockets, and the conversions between
// Tessik::Address (host order) and the platform's socket address (network
// order). Stateless; the overlapped calls live in Tessik::SocketIO.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

class SocketSystem
{
public:
    // The platform's invalid socket.
    static constexpr _dword _INVALID_SOCKET = 0xFFFFFFFF;

    enum
    {
        _TCP_RECEIVE_BUFFER = 81920,
        _UDP_RECEIVE_BUFFER = 819200,
        _INTERFACE_LIST_BYTES = 1024,
    };

    // Starts Winsock 2.2 / ends it; 1 when started.
    static _bool Startup();
    static void Cleanup();

    // An overlapped TCP (kind 1) or UDP (kind 2) socket with the receive
    // buffer of its kind; for TCP the system's send buffer and no coalescing
    // of small sends (each packet leaves at once, not after the peer's
    // delayed acknowledgement); for UDP no send buffer and no reset on ICMP
    // port-unreachable;
    // _INVALID_SOCKET on failure. netmask gets the mask of
    // this host's first interface that is up, not loopback and IPv4 with a
    // non-zero mask, else -1 (also when the interface list cannot be read).
    static _dword Create(_dword kind, _dword& netmask);
    // Address reuse on, then bind; 1 on success.
    static _bool Bind(_dword handle, const Address& address);
    // listen(backlog); 1 on success.
    static _bool Listen(_dword handle, int backlog);
    // Associates the socket with the completion port under key; 1 on success.
    static _bool Attach(_dword handle, void* port, _dword key);
    // Shuts both directions down and closes the socket.
    static void Close(_dword handle);

    // The bound / connected Address (type from the socket's kind); 0 on failure.
    static _bool ReadLocalAddress(_dword handle, Address& address);
    static _bool ReadRemoteAddress(_dword handle, Address& address);
    // Lets an accepted socket inherit the listening socket's state, and a
    // socket connected by ConnectEx take its connected state (for the name
    // queries and shutdown).
    static void UpdateAcceptContext(_dword accepted, _dword listening);
    static void UpdateConnectContext(_dword handle);
    // The remote Address held in an accept's output buffer (32 bytes for each
    // address, no receive data).
    static Address GetAcceptRemoteAddress(void* buffer);

    static void ToSocketAddress(const Address& address, SocketAddressIn& socketaddress);
    static Address FromSocketAddress(const SocketAddressIn& socketaddress, _word type);
};

}

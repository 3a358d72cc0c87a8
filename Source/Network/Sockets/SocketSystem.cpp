#include "Source/Network/Sockets/SocketSystem.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace Tessik
{

static_assert(sizeof(SocketAddressIn) == sizeof(sockaddr_in), "the socket address is sockaddr_in");
static_assert(SocketSystem::_INVALID_SOCKET == INVALID_SOCKET, "the invalid socket");

namespace
{

const int _ACCEPT_ADDRESS_BYTES = sizeof(sockaddr_in) + 16;

_bool SetIntOption(SOCKET handle, int level, int name, int value)
{
    return ::setsockopt(handle, level, name, reinterpret_cast<const char*>(&value), sizeof(value)) == 0;
}

// A datagram socket sends from the caller's buffer (no send buffer). A
// stream keeps the system's own send buffer: without one the stream can have
// only one block in flight, and a peer that delays its acknowledgement (as
// it does once traffic flows both ways) holds every block back for its
// delay. Small stream sends leave at once, not after the peer's delayed
// acknowledgement.
_bool ConfigureKind(SOCKET handle, _dword kind)
{
    if (kind == Address::_TYPE_UDP)
        return SetIntOption(handle, SOL_SOCKET, SO_SNDBUF, 0);
    return SetIntOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

// The mask of the first interface that is up, not loopback, IPv4 and has a
// non-zero mask; -1 when none qualifies or the list cannot be read.
_dword ReadNetmask(SOCKET handle)
{
    INTERFACE_INFO interfaces[SocketSystem::_INTERFACE_LIST_BYTES / sizeof(INTERFACE_INFO)];
    DWORD bytes = 0;
    if (::WSAIoctl(handle, SIO_GET_INTERFACE_LIST, _null, 0, interfaces, sizeof(interfaces), &bytes, _null, _null) != 0)
        return (_dword) -1;
    for (DWORD i = 0; i < bytes / sizeof(INTERFACE_INFO); i++)
    {
        const INTERFACE_INFO& entry = interfaces[i];
        const _dword mask = ntohl(entry.iiNetmask.AddressIn.sin_addr.s_addr);
        if ((entry.iiFlags & IFF_UP) && !(entry.iiFlags & IFF_LOOPBACK) && entry.iiAddress.Address.sa_family == AF_INET &&
            mask != 0)
            return mask;
    }
    return (_dword) -1;
}

_word TypeOf(SOCKET handle)
{
    int type = 0;
    int length = sizeof(type);
    if (::getsockopt(handle, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length) != 0)
        return 0;
    return type == SOCK_STREAM ? Address::_TYPE_TCP : type == SOCK_DGRAM ? Address::_TYPE_UDP : 0;
}

typedef int(WSAAPI* NameQuery)(SOCKET, sockaddr*, int*);

// The socket's own or its peer's Address, by the platform's name query.
_bool ReadName(NameQuery query, SOCKET handle, Address& address)
{
    SocketAddressIn socketaddress = {};
    int length = sizeof(socketaddress);
    if (query(handle, reinterpret_cast<sockaddr*>(&socketaddress), &length) != 0)
        return _false;
    address = SocketSystem::FromSocketAddress(socketaddress, TypeOf(handle));
    return _true;
}

}

_bool SocketSystem::Startup()
{
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

void SocketSystem::Cleanup()
{
    ::WSACleanup();
}

_dword SocketSystem::Create(_dword kind, _dword& netmask)
{
    const int type = kind == Address::_TYPE_TCP ? SOCK_STREAM : SOCK_DGRAM;
    const SOCKET handle = ::WSASocketW(AF_INET, type, 0, _null, 0, WSA_FLAG_OVERLAPPED);
    if (handle == INVALID_SOCKET)
        return _INVALID_SOCKET;
    const int receive = kind == Address::_TYPE_TCP ? _TCP_RECEIVE_BUFFER : _UDP_RECEIVE_BUFFER;
    if (!ConfigureKind(handle, kind) || !SetIntOption(handle, SOL_SOCKET, SO_RCVBUF, receive))
    {
        ::closesocket(handle);
        return _INVALID_SOCKET;
    }
    if (kind == Address::_TYPE_UDP)
    {
        BOOL reset = FALSE;
        DWORD bytes = 0;
        ::WSAIoctl(handle, SIO_UDP_CONNRESET, &reset, sizeof(reset), _null, 0, &bytes, _null, _null);
    }
    netmask = ReadNetmask(handle);
    return (_dword) handle;
}

_bool SocketSystem::Bind(_dword handle, const Address& address)
{
    SocketAddressIn socketaddress;
    ToSocketAddress(address, socketaddress);
    return SetIntOption(handle, SOL_SOCKET, SO_REUSEADDR, 1) &&
           ::bind(handle, reinterpret_cast<const sockaddr*>(&socketaddress), sizeof(socketaddress)) == 0;
}

_bool SocketSystem::Listen(_dword handle, int backlog)
{
    return ::listen(handle, backlog) == 0;
}

_bool SocketSystem::Attach(_dword handle, void* port, _dword key)
{
    return ::CreateIoCompletionPort(reinterpret_cast<HANDLE>(handle), port, key, 0) != _null;
}

void SocketSystem::Close(_dword handle)
{
    // Pending operations are cancelled before the socket goes: under Wine,
    // closing a socket with operations in flight corrupts its state now and
    // then. The call exists from Vista on, so it is looked up.
    typedef BOOL(WINAPI * CancelIoExFunction)(HANDLE, LPOVERLAPPED);
    static const CancelIoExFunction cancel = reinterpret_cast<CancelIoExFunction>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CancelIoEx")));
    if (cancel != _null)
        cancel((HANDLE) handle, _null);
    ::shutdown(handle, SD_BOTH);
    ::closesocket(handle);
}

_bool SocketSystem::ReadLocalAddress(_dword handle, Address& address)
{
    return ReadName(::getsockname, handle, address);
}

_bool SocketSystem::ReadRemoteAddress(_dword handle, Address& address)
{
    return ReadName(::getpeername, handle, address);
}

void SocketSystem::UpdateAcceptContext(_dword accepted, _dword listening)
{
    const SOCKET listener = listening;
    ::setsockopt(accepted, SOL_SOCKET, SO_UPDATE_ACCEPT_CONTEXT, reinterpret_cast<const char*>(&listener),
                 sizeof(listener));
}

void SocketSystem::UpdateConnectContext(_dword handle)
{
    ::setsockopt(handle, SOL_SOCKET, SO_UPDATE_CONNECT_CONTEXT, _null, 0);
}

Address SocketSystem::GetAcceptRemoteAddress(void* buffer)
{
    sockaddr* local = _null;
    sockaddr* remote = _null;
    int locallength = 0;
    int remotelength = 0;
    ::GetAcceptExSockaddrs(buffer, 0, _ACCEPT_ADDRESS_BYTES, _ACCEPT_ADDRESS_BYTES, &local, &locallength, &remote,
                           &remotelength);
    if (remote == _null || remotelength < (int) sizeof(sockaddr_in) || remote->sa_family != AF_INET)
        return Address();
    return FromSocketAddress(*reinterpret_cast<const SocketAddressIn*>(remote), Address::_TYPE_TCP);
}

void SocketSystem::ToSocketAddress(const Address& address, SocketAddressIn& socketaddress)
{
    sockaddr_in& platform = reinterpret_cast<sockaddr_in&>(socketaddress);
    platform = sockaddr_in();
    platform.sin_family = AF_INET;
    platform.sin_port = htons(address.mPort);
    platform.sin_addr.s_addr = htonl(address.mIP);
}

Address SocketSystem::FromSocketAddress(const SocketAddressIn& socketaddress, _word type)
{
    const sockaddr_in& platform = reinterpret_cast<const sockaddr_in&>(socketaddress);
    const Address address = { ntohl(platform.sin_addr.s_addr), type, ntohs(platform.sin_port) };
    return address;
}

}

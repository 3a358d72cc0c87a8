/*
 * Gets a loopback port from the system by binding to port zero and reading the choice back.
 * FreeLoopbackAddress closes the socket at once and returns the address it had, while
 * SilentListener keeps its socket open until its destructor.
 */
#include "tests/Support/LoopbackPorts.h"

namespace TestSupport
{

namespace
{

// A TCP socket bound to 127.0.0.1 at a port the system chooses, and that port.
SOCKET BoundLoopbackSocket(Tessik::Address& address)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET bound = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7F000001);
    int size = sizeof(local);
    if (bound == INVALID_SOCKET || ::bind(bound, (sockaddr*) &local, sizeof(local)) != 0 ||
        ::getsockname(bound, (sockaddr*) &local, &size) != 0)
        address = Tessik::Address();
    else
        address = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, ntohs(local.sin_port) };
    return bound;
}

void CloseLoopbackSocket(SOCKET bound)
{
    // WSAStartup was called even when no socket came of it, so the cleanup runs either way and the
    // two calls stay paired.
    if (bound != INVALID_SOCKET)
        ::closesocket(bound);
    ::WSACleanup();
}

}

Tessik::Address FreeLoopbackAddress()
{
    Tessik::Address address;
    CloseLoopbackSocket(BoundLoopbackSocket(address));
    return address;
}

SilentListener::SilentListener() : mSocket(BoundLoopbackSocket(mAddress))
{
    if (mSocket != INVALID_SOCKET && ::listen(mSocket, SOMAXCONN) != 0)
        mAddress = Tessik::Address();
}

SilentListener::~SilentListener()
{
    CloseLoopbackSocket(mSocket);
}

}

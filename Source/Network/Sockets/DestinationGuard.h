// Tessik::DestinationGuard: the socket layer's seam for test programs that hand
// the engine foreign addresses. Off in production, where every destination
// passes. Once a test program switches it on, SocketIO refuses every connect
// and datagram to an Address outside 127.0.0.0/8 before any socket call; the
// guard records each refused Address and writes a trace line, so that a wrong
// filter fails its test instead of reaching the network.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class DestinationGuard
{
public:
    // Switches the guard on for the whole process; there is no way back.
    // Test programs only, before their first socket.
    static void KeepToLoopback();

    // 1 when a connect or datagram to address may go out: always while the
    // guard is off, else only inside 127.0.0.0/8. A refused Address is
    // recorded and traced. Thread-safe.
    static _bool Admits(const Address& address);

    // Appends the refused Addresses recorded so far to refused, oldest first,
    // and clears the record. Thread-safe.
    static void TakeRefused(Array<Address>& refused);
};

}

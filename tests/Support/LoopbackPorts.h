// Test support: loopback TCP ports where a connect gets nowhere: one where
// nothing listens (the system chose it for a socket that is closed again, so
// a connect is refused) and one where a socket listens and never says a word
// (the connect is accepted and nothing answers).
#pragma once

#include "Source/Network/Sockets/Address.h"

#include <winsock2.h>

namespace TestSupport
{

// A TCP address on 127.0.0.1 where nothing listens.
Tessik::Address FreeLoopbackAddress();

// A TCP socket on 127.0.0.1, at a port the system chose, that listens and
// never accepts or sends; the system completes the connects it queues.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // Its address; all zero when it could not listen.
    Tessik::Address GetAddress() const { return mAddress; }

private:
    SOCKET mSocket;
    Tessik::Address mAddress;
};

}

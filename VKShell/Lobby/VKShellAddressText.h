// The text form in which the launcher hands a server address on and stores
// it: "tcp://a.b.c.d:port" for the TCP type, else "udp://a.b.c.d:port".
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace VKShellAddressText
{

Tessik::String Format(const Tessik::Address& address);

}

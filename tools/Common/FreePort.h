// ToolCommon::ChooseFreePort: a port the system chooses for a tool that is
// told to listen at port 0 and must say where it listens.
#pragma once

#include "Source/Network/Sockets/Address.h"

namespace Tessik
{
class INetworkManager;
}

namespace ToolCommon
{

// The address itself when it has a port; else the address with a port that
// the system gave a TCP socket bound there and released again (0 when none
// could be bound). Another program may take the port before it is used.
Tessik::Address ChooseFreePort(Tessik::INetworkManager& network, const Tessik::Address& address);

// As ChooseFreePort, with a port that a UDP socket could be bound at too, so
// that one port serves both protocols (0 when none was found in a few tries).
Tessik::Address ChooseFreePortForBoth(Tessik::INetworkManager& network, const Tessik::Address& address);

}

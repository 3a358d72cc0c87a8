// ToolCommon::ReadAddress: the address that an option of a tool's command line
// names ("--host", "--tracker", "--listen").
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace ToolCommon
{

// The address of text ("[tcp://|udp://]host:port", TCP by default) into
// address; 0 with an error line when it has no IPv4 address or (unless
// portzero) no port. Needs the network up for host names.
_bool ReadAddress(Tessik::StringPtr text, _bool portzero, Tessik::Address& address);

}

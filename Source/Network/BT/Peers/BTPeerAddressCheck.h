// Tessik::BTPeerAddressCheck: whether an address that another peer handed
// over may become a peer record: not the zero address, not loopback (unless
// a test lets it), not multicast or broadcast, not port 0, and not this
// session's own public address. Free of state; any thread.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

namespace BTPeerAddressCheck
{

// The reason why address is refused, or null when it is acceptable.
const _char* Check(const Address& address, const Address& own, _bool allowloopback);

}

}

// The order of addresses in the peer-to-peer tables: an Address as one 64-bit
// number (IPv4 address, then type, then port).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

inline _qword AddressKey(const Address& address)
{
    return ((_qword) address.mIP << 32) | ((_qword) address.mType << 16) | address.mPort;
}

}

// Tessik::Address: an IPv4 endpoint with its transport, 8 bytes on the wire and
// in every record that crosses into the game library. A plain value: a
// value-initialised Address ({} or Address()) is all zero, which means unset.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct Address
{
    enum
    {
        _TYPE_TCP = 1,
        _TYPE_UDP = 2,
    };

    _dword mIP;   // host byte order, first dotted number most significant
    _word mType;  // _TYPE_TCP, _TYPE_UDP, or 0 when unset
    _word mPort;  // host byte order
};

static_assert(sizeof(Address) == 8, "Address is {IPv4, type, port}");

// Equal when the IPv4 address, the type and the port are equal.
inline bool operator==(const Address& a, const Address& b)
{
    return a.mIP == b.mIP && a.mType == b.mType && a.mPort == b.mPort;
}

inline bool operator!=(const Address& a, const Address& b)
{
    return !(a == b);
}

}

// Tessik::AddressParser: builds Tessik::Address values from text, host names,
// numbers and this host's own interfaces (Tessik::AddressText prints them).
// Stateless and lock-free; name lookups need Winsock started (the network
// manager does).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class AddressParser
{
public:
    enum
    {
        _HOST_BYTES = 1024,     // narrow bytes of a host text or host name
    };

    // "[tcp://|udp://]host:port": the prefix (any case) selects the type, else
    // defaulttype (asserted to be TCP or UDP). Without a colon the result is
    // {0, type, 0} and nothing is looked up; a port outside 0 to 65535 is
    // reported and gives {0, type, 0}; otherwise Resolve of host and port.
    static Address Parse(_word defaulttype, StringPtr text);
    // A dotted address, "localhost" (any case: this host's first IPv4 address)
    // or a name for the resolver, whose first IPv4 result is taken; IPv4 0 when
    // nothing resolves. An optional prefix selects the type as in Parse. The
    // resolver's error becomes the thread's last socket error.
    static Address Resolve(_word type, StringPtr host, _word port);
    // {ip, type, port}; asserts that type is TCP or UDP.
    static Address Make(_word type, _dword ip, _word port);
    // {this host's n-th IPv4 address (from 0), type, port}; asserts the type.
    static Address GetLocal(_word type, _word port, int n);
    // The n-th IPv4 address of this host's name lookup in host order; 0 when
    // the lookup fails or has fewer entries.
    static _dword GetLocalIPv4(int n);
};

}

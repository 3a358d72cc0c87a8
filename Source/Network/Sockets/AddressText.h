// Tessik::AddressText: the printed form of an Address, "a.b.c.d:port" (the four
// bytes of the IPv4 address in decimal, most significant first, then the port
// in decimal). Every text that shows an address is made here. The object holds
// its text, so a temporary serves one formatting call:
//     Trace::Print(L"[NK] ... %s\r\n", AddressText(address).Get());
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class AddressText
{
public:
    enum
    {
        _SIZE = 22, // "255.255.255.255:65535" and its terminator
    };

    explicit AddressText(const Address& address);

    // The text; lives as long as this object.
    const _char* Get() const { return mText; }

    // The scheme that goes in front of the text in addresses with their type:
    // "tcp" or "udp".
    static const _char* SchemeOf(const Address& address);

private:
    _char mText[_SIZE];
};

}

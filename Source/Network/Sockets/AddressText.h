// Tessik::AddressText: the printed forms of an Address. The plain form is
// "a.b.c.d:port" (the four bytes of the IPv4 address in decimal, most
// significant first, then the port in decimal); the form with its type puts
// "tcp://" or "udp://" in front. Every text that shows an address is made
// here. The object holds the plain text, so a temporary serves one formatting
// call:
//     Trace::Print(L"[NK] ... %s\r\n", AddressText(address).Get());
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class AddressText
{
public:
    enum
    {
        _SIZE = 22,             // "255.255.255.255:65535" and its terminator
        _WITH_SCHEME_SIZE = 32, // characters of the longest form with its type
    };

    explicit AddressText(const Address& address);

    // The plain text; lives as long as this object.
    const _char* Get() const { return mText; }

    // The scheme that goes in front of the text in addresses with their type:
    // "tcp" for the TCP type, else "udp".
    static const _char* SchemeOf(const Address& address);
    // The form with its type ("udp://127.0.0.1:5") into buffer of size
    // characters.
    static StringPtr FormatWithScheme(_char* buffer, _dword size, const Address& address);
    // The same as a string of its own.
    static String WithScheme(const Address& address);
    // Writes a network trace line whose format has one "%s", which receives the
    // form with its type.
    static void TraceLine(const _char* format, const Address& address);

private:
    _char mText[_SIZE];
};

}

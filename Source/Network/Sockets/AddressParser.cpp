#include "Source/Network/Sockets/AddressParser.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/StringFormatter.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace Tessik
{

namespace
{

const _dword _PREFIX_LENGTH = 6;
const _dword _PORT_LIMIT = 0xFFFF;
const _dword _NOT_FOUND = (_dword) -1;

// 1 when text begins with the ASCII prefix, letters compared without case.
_bool HasPrefix(const _char* text, const _char* prefix)
{
    for (; *prefix != 0; text++, prefix++)
        if (StringQuery::ToLower(*text) != *prefix)
            return _false;
    return _true;
}

// Skips a "tcp://" or "udp://" prefix and returns the type it names, else
// asserts and returns type.
_word TakePrefix(const _char*& text, _word type)
{
    if (HasPrefix(text, L"tcp://"))
    {
        text += _PREFIX_LENGTH;
        return Address::_TYPE_TCP;
    }
    if (HasPrefix(text, L"udp://"))
    {
        text += _PREFIX_LENGTH;
        return Address::_TYPE_UDP;
    }
    TESSIK_ASSERT( type == Address::_TYPE_TCP || type == Address::_TYPE_UDP );
    return type;
}

_bool IsWhiteSpace(_char character)
{
    return character == L' ' || (character >= 9 && character <= 13);
}

// Reads a port the way the runtime reads a decimal number (white space, a
// sign, leading digits; no digits is 0), refusing values outside 0 to 65535.
_bool ReadPort(const _char* text, _word& port)
{
    while (IsWhiteSpace(*text))
        text++;
    const _bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+')
        text++;
    _dword value = 0;
    for (; *text >= L'0' && *text <= L'9'; text++)
    {
        value = value * 10 + (_dword) (*text - L'0');
        if (value > _PORT_LIMIT)
            return _false;
    }
    if (negative && value != 0)
        return _false;
    port = (_word) value;
    return _true;
}

// The first IPv4 entry of a resolver result list in host order, 0 when none.
_dword FirstIPv4(const addrinfo* result, int n)
{
    for (const addrinfo* entry = result; entry != _null; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET || entry->ai_addr == _null)
            continue;
        if (n-- == 0)
            return ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    }
    return 0;
}

// The n-th IPv4 address of a narrow name; 0 when it does not resolve.
_dword LookUpIPv4(const char* name, int n)
{
    addrinfo* result = _null;
    const int error = ::getaddrinfo(name, _null, _null, &result);
    ::WSASetLastError(error);
    if (error != 0 || result == _null)
        return 0;
    const _dword ip = FirstIPv4(result, n);
    ::freeaddrinfo(result);
    return ip;
}

// The IPv4 address of a host text after its prefix (dotted, localhost, name).
_dword ResolveHost(const _char* host)
{
    char narrow[AddressParser::_HOST_BYTES];
    StringFormatter::UnicodeToAnsi(host, narrow, sizeof(narrow));
    const unsigned long dotted = ::inet_addr(narrow);
    if (dotted != INADDR_NONE)
        return ntohl(dotted);
    if (StringQuery::EqualsNoCase(host, L"localhost"))
        return AddressParser::GetLocalIPv4(0);
    return LookUpIPv4(narrow, 0);
}

}

Address AddressParser::Parse(_word defaulttype, StringPtr text)
{
    const _char* rest = text;
    const _word type = TakePrefix(rest, defaulttype);
    Address address = { 0, type, 0 };
    const _dword colon = StringQuery::IndexOfChar(rest, L':');
    if (colon == _NOT_FOUND)
        return address;
    if (!ReadPort(rest + colon + 1, address.mPort))
    {
        Trace::PrintError(L"[NK] Port Out Of Range %s\r\n", (const _char*) text);
        return address;
    }
    const String host(rest, colon);
    address.mIP = ResolveHost(host);
    return address;
}

Address AddressParser::Resolve(_word type, StringPtr host, _word port)
{
    const _char* rest = host;
    const _word resolved = TakePrefix(rest, type);
    const Address address = { ResolveHost(rest), resolved, port };
    return address;
}

Address AddressParser::Make(_word type, _dword ip, _word port)
{
    TESSIK_ASSERT( type == Address::_TYPE_TCP || type == Address::_TYPE_UDP );
    const Address address = { ip, type, port };
    return address;
}

Address AddressParser::GetLocal(_word type, _word port, int n)
{
    TESSIK_ASSERT( type == Address::_TYPE_TCP || type == Address::_TYPE_UDP );
    const Address address = { GetLocalIPv4(n), type, port };
    return address;
}

_dword AddressParser::GetLocalIPv4(int n)
{
    char name[_HOST_BYTES] = { 0 };
    if (::gethostname(name, sizeof(name)) != 0)
        return 0;
    return LookUpIPv4(name, n);
}

}

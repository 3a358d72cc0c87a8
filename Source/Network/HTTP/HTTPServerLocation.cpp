/*
 * Reads a server's location text by searching for separators from its end, once for the key that
 * identifies the server and once for the parts needed to connect.
 */
#include "Source/Network/HTTP/HTTPServerLocation.h"

namespace Tessik
{

_dword HTTPServerLocation::LastSeparator(StringPtr text)
{
    // The kinds are tried in order of rank, not position: a "\" anywhere wins over a later "/" or
    // ":".
    _dword index = text.LastIndexOf(L'\\');
    if (index == (_dword) -1)
        index = text.LastIndexOf(L'/');
    if (index == (_dword) -1)
        index = text.LastIndexOf(L':');
    return index;
}

String HTTPServerLocation::ServerKey(StringPtr url)
{
    const _dword separator = LastSeparator(url);
    return separator == (_dword) -1 ? String() : String(url, separator);
}

void HTTPServerLocation::Split(StringPtr url, String& host, String& folder, _word& port)
{
    String rest(url);
    const _dword colon = rest.LastIndexOf(L':');
    if (colon != (_dword) -1)
    {
        _dword number = 0;
        for (const _char* digit = rest.Text() + colon + 1; *digit >= L'0' && *digit <= L'9'; digit++)
            number = number * 10 + (_dword) (*digit - L'0');
        port = (_word) number;
        rest = String(rest, colon);
    }
    const _dword separator = LastSeparator(rest);
    host = separator == (_dword) -1 ? String() : String(rest, separator);
    // "host:8080" leaves the rest "host", which has no separator, so the whole rest is the host.
    // "host/folder" gives "host" here and "folder" below.
    if (host.Length() == 0)
        host = rest;
    folder = String();
    if (rest.IndexOf(L'/') != (_dword) -1 || rest.IndexOf(L'\\') != (_dword) -1)
        folder = String(url.Text() + LastSeparator(url) + 1);
}

}

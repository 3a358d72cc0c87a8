// Tessik::HTTPServerLocation: how the location text of an HTTP file server
// ("host", "host:port" or "host/folder") is read into its host, folder and
// port. Thread-safe.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class HTTPServerLocation
{
public:
    // The text before the last "\" of url (none: before its last "/"; none:
    // before its last ":"); empty when it has none of them. Servers whose host
    // equals it, regardless of case, are the same server.
    static String ServerKey(StringPtr url);
    // Host, folder and port of url. The number after the last ":" is the port
    // (taken as 16 bits; port keeps its value without a ":") and is cut off
    // together with its ":"; the host is the rest up to its last separator (the
    // whole rest when that is empty); the folder is what follows the url's last
    // separator, or empty when the rest has no "/" or "\".
    static void Split(StringPtr url, String& host, String& folder, _word& port);

private:
    // The index of the last "\" of text, else of its last "/", else of its last
    // ":"; -1 when it has none.
    static _dword LastSeparator(StringPtr text);
};

}

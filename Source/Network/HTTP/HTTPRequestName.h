// Tessik::HTTPRequestName: the name of a resource as an HTTP file server is
// asked for it. Thread-safe.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class HTTPRequestName
{
public:
    // The task name of name: lower-cased (A to Z only), every "\" turned into
    // "/". 0 (logged) when name is no safe relative name ("..", absolute,
    // empty and the like), and result is left alone.
    static _bool MakeTaskName(StringPtr name, String& result);
    // The request path of a task name: its UTF-8 bytes with everything but
    // letters, digits, "-", ".", "_", "~" and "/" written as "%XX".
    static String Encode(StringPtr taskName);
};

}

// Tessik::Console: formatted text to the process's console.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Console
{
public:
    enum
    {
        _BUFFER_SIZE = 4096,
    };

    // Formats into 4096 characters (cut to 4095) and writes them to the console
    // of the standard output handle; nothing when there is none. Asserts
    // "format != _null". Any thread.
    static void Print(const _char* format, ...);
};

}

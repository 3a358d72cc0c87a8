// ToolCommon::ConsoleStop: how a tool that runs until it is stopped learns
// that the console asks it to stop (Ctrl+C, Ctrl+Break, the console closing).
#pragma once

#include "Common/TessikTypes.h"

namespace ToolCommon
{

class ConsoleStop
{
public:
    enum : _dword
    {
        _WAIT_FOREVER = 0xFFFFFFFF,
    };

    // Starts listening for the console's stop; 0 when it cannot. Once per
    // process, before Wait.
    static _bool Install();
    // Waits up to milliseconds (_WAIT_FOREVER for no bound); 1 once a stop
    // came.
    static _bool Wait(_dword milliseconds);
    // Stops listening.
    static void Release();
};

}

// The error box: a blocking message box that lets a developer end the process,
// break into the debugger or go on after an error line.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ErrorBox
{
public:
    enum
    {
        _EXIT_CODE = 3,
    };

    // Shows text with Abort, Retry and Ignore. Abort ends the process with exit
    // code 3; Retry breaks into an attached debugger and then ends the process
    // with exit code 3; Ignore returns.
    static void Show(const _char* text);
};

}

// VKShellUpdate: the launcher's work on the shell thread while the main window
// is open.
#pragma once

#include "Common/TessikTypes.h"

namespace VKShellUpdate
{

// The shell thread's procedure, run once: window is the main window's handle,
// the second argument is not used. Returns 0.
int UpdateProc(_dword window, _dword unused);

}

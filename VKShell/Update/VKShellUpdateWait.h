// The update procedure's waits: every wait sleeps alertably for at most one
// step and then looks whether the window still exists, so that closing the
// window ends the procedure within one step.
#pragma once

#include "Common/TessikTypes.h"

class VKShellContext;

namespace VKShellUpdate
{

enum
{
    // The step of the waits for the lobby, the file server and an error line.
    _SHORT_WAIT = 200,
    // The step of the main loop.
    _LOOP_WAIT = 500,
};

// The lobby's pump (its framework's update, with a login the window asked
// for), then the network manager's deferred events to their callbacks on
// this thread.
void Pump();

// Sleeps alertably for milliseconds; 1 while the window still exists.
_bool WaitStep(const VKShellContext& context, _dword milliseconds);

// Shows nothing more: waits in short steps until the window is gone.
void WaitForWindowEnd(const VKShellContext& context);

}

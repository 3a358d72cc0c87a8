// The peer-to-peer monitor window ("Tessik DaZ Window"): two lists (tasks and
// peers), a status line and two speed fields with an Apply button that set
// and save the session's budgets. It belongs to the thread that made it,
// which must pump messages; its handlers take the network manager's lock
// before they look at the session (its monitor source), so a session that
// ends on another thread is never touched after its end.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class CriticalSection;
class IBTMonitorSource;

namespace BTMonitorWindow
{

enum
{
    _MESSAGE_STEP = 0x0400 + 9,      // WM_USER + 9: posted by the session's one-second step
    _MESSAGE_REFRESH = 0x0400 + 10,  // WM_USER + 10: sent by RefreshMonitorWindow
    _WIDTH = 500,
    _HEIGHT = 400,
    _FONT_HEIGHT = 11,
    _FIELD_TEXT_LIMIT = 1024,
};

// Makes the hidden window of session, centred on the primary screen, on the
// calling thread; lock is the network manager's lock. Null on failure.
void* Create(IBTMonitorSource& session, CriticalSection& lock);
// Hides the window when it is visible (0), else shows it (1).
_bool Toggle(void* window);
// Sends the refresh message and waits for the window's thread. The caller
// must not hold the network manager's lock unless it is that thread.
void Refresh(void* window, IBTMonitorSource& session);
// Posts the one-second refresh; never waits.
void PostStep(void* window);
// The session ends: the window forgets it, is minimized and destroyed (at
// once on its own thread, else by its thread at the next message).
void Detach(void* window);

}

}

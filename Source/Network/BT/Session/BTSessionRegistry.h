// The BT sessions alive in the process, so that a session event, which names
// its session only by id, reaches the session whose callback is running. Ids
// are unique per network manager; of two sessions with one id (each in its
// own manager) the one inside a callback is meant. Thread-safe.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class BTSession;

namespace BTSessionRegistry
{

void Add(BTSession* session);
void Remove(BTSession* session);
// The live session of id whose callback is running, else the only live
// session of id, else null.
BTSession* Find(_dword id);

}

}

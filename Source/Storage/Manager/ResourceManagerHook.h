// The storage hook of this module (Source/Common/Files/StorageHook.h): the foundation's I/O
// counts and debug-file requests go to the published resource manager
// (GetResourceManagerSingleton), when there is one.
#pragma once

namespace Tessik
{

// Registers the hook with this module's foundation; every publisher of a
// resource manager calls it. Main thread.
void RegisterResourceManagerHook();

}

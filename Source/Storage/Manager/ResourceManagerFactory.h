// The factory of the process's resource manager.
#pragma once

#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

class CriticalSection;

// The published resource manager (GetResourceManagerSingleton); when there is
// none, a new one, published under "TessikResourceManager" for every module of
// the process and released by ReleaseAllSingletons. Either way this module's
// foundation counts its file I/O through it from then on. Main thread, at
// start-up.
IResourceManager* CreateResourceManager();

// The storage lock of the published resource manager when this module's
// factory made it; null when another module published it (or none is).
CriticalSection* GetOwnStorageLock();

}

// The factory of the process's resource manager.
#pragma once

#include "Storage/IResourceManager.h"

namespace Tessik
{

// The published resource manager (GetResourceManagerSingleton); when there is
// none, a new one, published under "TessikResourceManager" for every module of
// the process and released by ReleaseAllSingletons. Main thread, at start-up.
IResourceManager* CreateResourceManager();

}

// The factory of the process's resource cache.
#pragma once

#include "Source/Storage/Cache/IResourceCache.h"

namespace Tessik
{

// The published resource cache (GetResourceCacheSingleton); when there is
// none, a new one over the published resource manager (made when missing),
// published under "TessikResourceCache" for every module of the process and
// released by ReleaseAllSingletons. Main thread, at start-up.
IResourceCache* CreateResourceCache();

}

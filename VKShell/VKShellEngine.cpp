#include "VKShellEngine.h"
#include "VKShellContext.h"

#include "Common/Singletons.h"

namespace VKShellEngine
{

// The engine's storage and network subsystems are not part of this build yet:
// until they are, the launcher runs without them and these steps do nothing.
void CreateSingletons()
{
}

void CreateDownloaders()
{
}

void MountShellArchive(VKShellContext&)
{
}

void ReleaseSingletons()
{
    Tessik::ReleaseAllSingletons();
}

}

#include "Common/IOCounter.h"
#include "Common/Singletons.h"

// Only the interface: the foundation calls the resource manager when one has
// been published, and links nothing of resource storage.
#include "Storage/IResourceManager.h"

namespace Tessik
{

void IOCounter::CountOpen()
{
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIOOpen();
}

void IOCounter::CountRead(_dword bytes)
{
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIORead(bytes);
}

void IOCounter::CountWrite(_dword bytes)
{
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIOWrite(bytes);
}

}

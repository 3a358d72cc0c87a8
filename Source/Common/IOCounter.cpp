#include "Common/IOCounter.h"
#include "Common/Singletons.h"

// The foundation library is built and tested without the storage library; the
// counters exist only where the resource manager's interface does.
#if __has_include("Storage/IResourceManager.h")
#include "Storage/IResourceManager.h"
#define TESSIK_COUNT_IO 1
#else
#define TESSIK_COUNT_IO 0
#endif

namespace Tessik
{

void IOCounter::CountOpen()
{
#if TESSIK_COUNT_IO
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIOOpen();
#endif
}

void IOCounter::CountRead(_dword bytes)
{
#if TESSIK_COUNT_IO
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIORead(bytes);
#else
    (void) bytes;
#endif
}

void IOCounter::CountWrite(_dword bytes)
{
#if TESSIK_COUNT_IO
    if (IResourceManager* manager = GetResourceManagerSingleton())
        manager->AddIOWrite(bytes);
#else
    (void) bytes;
#endif
}

}

/*
 * Passes the foundation's I/O counts and debug-file requests on to the published resource manager.
 * One static object implements the hook interface, and RegisterResourceManagerHook hands its
 * address to StorageHook. The manager is looked up anew in each call and not kept, so the hook may
 * be registered before a manager is published, and calls made while there is none are dropped.
 */
#include "Source/Storage/Manager/ResourceManagerHook.h"

#include "Source/Common/Files/StorageHook.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace Tessik
{

namespace
{

class ResourceManagerHook final : public IStorageHook
{
public:
    void CountOpen() override
    {
        if (IResourceManager* manager = GetResourceManagerSingleton())
            manager->AddIOOpen();
    }

    void CountRead(_dword bytes) override
    {
        if (IResourceManager* manager = GetResourceManagerSingleton())
            manager->AddIORead(bytes);
    }

    void CountWrite(_dword bytes) override
    {
        if (IResourceManager* manager = GetResourceManagerSingleton())
            manager->AddIOWrite(bytes);
    }

    void LoadAllLibraryDebugFile() override
    {
        if (IResourceManager* manager = GetResourceManagerSingleton())
            manager->LoadAllLibraryDebugFile();
    }

    void FreeAllLibraryDebugFile() override
    {
        if (IResourceManager* manager = GetResourceManagerSingleton())
            manager->FreeAllLibraryDebugFile();
    }
};

// No state and nothing to destroy: it serves for the module's whole life.
ResourceManagerHook sHook;

}

void RegisterResourceManagerHook()
{
    StorageHook::Register(&sHook);
}

}

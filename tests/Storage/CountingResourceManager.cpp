/*
 * Publishes the object as the TessikResourceManager singleton for as long as it lives: the
 * constructor sets it and then registers the hook, the destructor sets null again.
 */
#include "CountingResourceManager.h"

#include "Common/Registry.h"
#include "Common/Singletons.h"
#include "Storage/ResourceManagerHook.h"

namespace StorageTest
{

CountingResourceManager::CountingResourceManager()
{
    // The getter makes this module's proxy, which publishing needs.
    Tessik::GetResourceManagerSingleton();
    Tessik::SingletonProxy::SetSingleton(this, L"TessikResourceManager");
    Tessik::RegisterResourceManagerHook();
}

CountingResourceManager::~CountingResourceManager()
{
    Tessik::SingletonProxy::SetSingleton(nullptr, L"TessikResourceManager");
}

}

/*
 * Constructing the test double publishes it under the name TessikResourceManager and then
 * registers the hook; destroying it stores null under that name, so the pointer does not outlive
 * the object there.
 */
#include "tests/Storage/Support/CountingResourceManager.h"

#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Manager/ResourceManagerHook.h"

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

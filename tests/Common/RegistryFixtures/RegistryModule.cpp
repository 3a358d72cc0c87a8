// A module of its own with its own copy of the foundation, loaded into the test
// process to show what another module (the game library) sees of the
// named-object registry.
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/Singletons.h"

#define MODULE_EXPORT extern "C" __declspec(dllexport)

namespace
{

const _char* const _FIXTURE_NAME = L"TessikRegistryFixture";

Tessik::SingletonProxy& FixtureProxy()
{
    static Tessik::SingletonProxy proxy(_FIXTURE_NAME);
    return proxy;
}

}

// The resource manager as this module's getter sees it.
MODULE_EXPORT void* RegistryModuleGetResourceManager()
{
    return Tessik::GetResourceManagerSingleton();
}

// Publishes object (null to clear) as the resource manager from this module.
MODULE_EXPORT int RegistryModulePublishResourceManager(void* object)
{
    Tessik::GetResourceManagerSingleton();
    return Tessik::SingletonProxy::SetSingleton(object, L"TessikResourceManager");
}

// Makes this module's proxy of the fixture name (once); returns its address.
MODULE_EXPORT void* RegistryModuleJoinFixture()
{
    return &FixtureProxy();
}

// The object that this module's fixture proxy holds.
MODULE_EXPORT void* RegistryModuleFixtureObject()
{
    return FixtureProxy().GetPublished();
}

#include "CountingResourceManager.h"

#include "Common/Registry.h"
#include "Common/Singletons.h"

namespace StorageTest
{

CountingResourceManager::CountingResourceManager()
{
    // The getter makes this module's proxy, which publishing needs.
    Tessik::GetResourceManagerSingleton();
    Tessik::SingletonProxy::SetSingleton(this, L"TessikResourceManager");
}

CountingResourceManager::~CountingResourceManager()
{
    Tessik::SingletonProxy::SetSingleton(nullptr, L"TessikResourceManager");
}

}

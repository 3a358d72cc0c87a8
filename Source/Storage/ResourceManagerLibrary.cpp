#include "Storage/ResourceManager.h"
#include "Common/Trace.h"

namespace Tessik
{

// The engine has no library loader yet: no library is loaded through storage,
// so there are no temporary copies and no debug files to place or remove.

Library* ResourceManager::LoadLibrary(const _char* name, _bool)
{
    Trace::PrintError(L"[RM] Load Library not available : %s\r\n", (const _char*) StringPtr(name));
    return _null;
}

void ResourceManager::FreeLibrary(Library*)
{
}

_bool ResourceManager::LoadLibraryDebugFile(const _char*)
{
    return _false;
}

void ResourceManager::LoadAllLibraryDebugFile()
{
}

void ResourceManager::FreeAllLibraryDebugFile()
{
}

}

/*
 * Keeps the hook in one plain pointer, null until Register sets it.
 */
#include "Source/Common/Files/StorageHook.h"

namespace Tessik
{

namespace
{

IStorageHook* sHook = _null;

}

void StorageHook::Register(IStorageHook* hook)
{
    sHook = hook;
}

IStorageHook* StorageHook::Get()
{
    return sHook;
}

}

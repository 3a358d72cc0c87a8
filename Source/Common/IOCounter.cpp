/*
 * Forwards open, read and write counts to the hook that StorageHook::Get returns at each call;
 * without one, the count is dropped.
 */
#include "Source/Common/IOCounter.h"
#include "Source/Common/StorageHook.h"

namespace Tessik
{

void IOCounter::CountOpen()
{
    if (IStorageHook* hook = StorageHook::Get())
        hook->CountOpen();
}

void IOCounter::CountRead(_dword bytes)
{
    if (IStorageHook* hook = StorageHook::Get())
        hook->CountRead(bytes);
}

void IOCounter::CountWrite(_dword bytes)
{
    if (IStorageHook* hook = StorageHook::Get())
        hook->CountWrite(bytes);
}

}

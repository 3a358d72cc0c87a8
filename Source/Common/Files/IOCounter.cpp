/*
 * Passes each count on to the hook that StorageHook::Get returns at that moment, and drops it when
 * there is none.
 */
#include "Source/Common/Files/IOCounter.h"
#include "Source/Common/Files/StorageHook.h"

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

/*
 * Reports reach the hook through an address read from the registry at each call, which is tested
 * against the process's memory map before it is called as a function.
 */
#include "Source/Common/Diagnostics/ErrorHook.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const DWORD _EXECUTABLE = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

}

_bool ErrorHook::IsExecutable(_dword address)
{
    if (address == 0)
        return _false;
    MEMORY_BASIC_INFORMATION memory;
    if (::VirtualQuery(reinterpret_cast<const void*>(address), &memory, sizeof(memory)) != sizeof(memory))
        return _false;
    // PAGE_GUARD is a flag on top of the protection: PAGE_EXECUTE_READ with it is 0x120, which
    // passes the executable test and is refused by the last one.
    return memory.State == MEM_COMMIT && (memory.Protect & _EXECUTABLE) != 0 &&
           (memory.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

void ErrorHook::Call(const _char* report)
{
    const _dword address = TraceRegistry::GetErrorHookAddress();
    if (IsExecutable(address))
        reinterpret_cast<Function>(address)(report);
}

void ErrorHook::CallOnce(const _char* report)
{
    const _dword address = TraceRegistry::GetErrorHookAddress();
    if (!IsExecutable(address))
        return;
    // The address was read first, so it can still be called and put back.
    TraceRegistry::SetErrorHookAddress(0);
    reinterpret_cast<Function>(address)(report);
    TraceRegistry::SetErrorHookAddress(address);
}

}

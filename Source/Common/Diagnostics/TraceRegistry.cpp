#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Files/StorageHook.h"
#include "Source/Common/System/Registry.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

// Zero-initialised before any code runs, so the mode starts as 0 (debugger).
TraceObject sModuleTrace;
DebugHelpTable* sDebugHelpTable = _null;

const _char* const _ERROR_HOOK_VARIABLE = L"TessikException";

}

TraceObject* TraceRegistry::GetTrace()
{
    // Served from this module until the named-object registry publishes it.
    return &sModuleTrace;
}

TraceObject* TraceRegistry::GetOwnTrace()
{
    return &sModuleTrace;
}

void TraceRegistry::UnpublishOwnTrace()
{
    // Nothing is published in the registry yet: nothing to clear.
}

DebugHelpTable* TraceRegistry::GetDebugHelpTable()
{
    return sDebugHelpTable;
}

void TraceRegistry::PublishDebugHelpTable(DebugHelpTable* table)
{
    sDebugHelpTable = table;
}

_dword TraceRegistry::GetErrorHookAddress()
{
    _dword address = 0;
    return GetEnvironmentValue(_ERROR_HOOK_VARIABLE, address) ? address : 0;
}

void TraceRegistry::SetErrorHookAddress(_dword address)
{
    _char value[16];
    StringFormatter::FormatBuffer(value, 16, L"%.8x", address);
    SetEnvironmentValue(_ERROR_HOOK_VARIABLE, value);
}

void TraceRegistry::LoadAllLibraryDebugFile()
{
    if (IStorageHook* hook = StorageHook::Get())
        hook->LoadAllLibraryDebugFile();
}

void TraceRegistry::FreeAllLibraryDebugFile()
{
    if (IStorageHook* hook = StorageHook::Get())
        hook->FreeAllLibraryDebugFile();
}

}

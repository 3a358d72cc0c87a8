/*
 * One table of debug help functions serves the stack walks. GetTable returns the published table
 * if there is one; otherwise it loads the library, looks up the functions by name and publishes
 * the result, even when entries are null. Callers therefore ask CanWalk before they call through
 * it.
 */
#include "Source/Common/Diagnostics/DebugHelp.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// This module's table; the first module to walk a stack publishes its own.
DebugHelpTable sTable;

void* Find(HMODULE module, const char* name)
{
    return module != _null ? reinterpret_cast<void*>(::GetProcAddress(module, name)) : _null;
}

void FillTable(DebugHelpTable& table)
{
    HMODULE module = static_cast<HMODULE>(DebugHelp::LoadModule());
    // Kept without being freed here: the addresses below are valid only while the library stays
    // loaded.
    table.mModule = module;
    table.mSymInitialize = Find(module, "SymInitialize");
    table.mSymCleanup = Find(module, "SymCleanup");
    table.mSymSetOptions = Find(module, "SymSetOptions");
    table.mSymGetSymFromAddr = Find(module, "SymGetSymFromAddr");
    table.mSymGetLineFromAddr = Find(module, "SymGetLineFromAddr");
    table.mSymFunctionTableAccess = Find(module, "SymFunctionTableAccess");
    table.mSymGetModuleBase = Find(module, "SymGetModuleBase");
    table.mStackWalk = Find(module, "StackWalk");
}

}

void* DebugHelp::LoadModule()
{
    _char path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    // 0 means failure; a length of MAX_PATH or more means that the path did not fit.
    if (length == 0 || length >= MAX_PATH)
        return _null;
    // The added file name with its backslash and the terminator take 13 characters, within the 16
    // extra.
    _char file[MAX_PATH + 16];
    StringFormatter::FormatBuffer(file, MAX_PATH + 16, L"%s\\Dbghelp.dll", path);
    return ::LoadLibraryW(file);
}

DebugHelpTable* DebugHelp::GetTable()
{
    DebugHelpTable* table = TraceRegistry::GetDebugHelpTable();
    if (table != _null)
        return table;
    FillTable(sTable);
    TraceRegistry::PublishDebugHelpTable(&sTable);
    return &sTable;
}

_bool DebugHelp::CanWalk(const DebugHelpTable& table)
{
    // mSymCleanup is left out, since walking does not need it and CallStack::CleanupSymbols tests
    // it itself.
    return table.mSymInitialize != _null && table.mSymSetOptions != _null && table.mSymGetSymFromAddr != _null &&
           table.mSymGetLineFromAddr != _null && table.mSymFunctionTableAccess != _null &&
           table.mSymGetModuleBase != _null && table.mStackWalk != _null;
}

}

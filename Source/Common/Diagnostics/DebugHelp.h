// The system's debug help library, loaded at run time: the table of the
// functions that stack walks need, shared by every module of the process.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

// Published under "TessikCallStack"; the layout is shared with other modules.
// An entry is null when the library or the function is missing.
struct DebugHelpTable
{
    void* mModule;
    void* mSymInitialize;
    void* mSymCleanup;
    void* mSymSetOptions;
    void* mSymGetSymFromAddr;
    void* mSymGetLineFromAddr;
    void* mSymFunctionTableAccess;
    void* mSymGetModuleBase;
    void* mStackWalk;
};

static_assert(sizeof(DebugHelpTable) == 36, "module handle and eight function addresses");

class DebugHelp
{
public:
    // Loads Dbghelp.dll from the system folder (never by bare name, so that no
    // copy in the current or the executable's folder is taken). The module
    // handle, or null; the caller frees it.
    static void* LoadModule();
    // The published table, or a new one made from LoadModule and published.
    // Never null.
    static DebugHelpTable* GetTable();
    // 1 when table holds every function that a stack walk needs.
    static _bool CanWalk(const DebugHelpTable& table);
};

}

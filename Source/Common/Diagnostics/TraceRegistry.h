// Where the trace finds what it shares with the other modules of the process:
// the published trace object, the published debug help table, the error hook
// variable and the debug files of resource storage. Each link to the
// process-wide registry and to the storage hook is one function here.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct TraceObject;
struct DebugHelpTable;

class TraceRegistry
{
public:
    // The process's trace object (the one published first, under "TessikTrace"),
    // or null when none is published. This module publishes its own object on
    // first use unless another module did so first.
    static TraceObject* GetTrace();
    // This module's own trace object, published or not.
    static TraceObject* GetOwnTrace();
    // Clears the "TessikTrace" entry when it holds this module's own object.
    static void UnpublishOwnTrace();

    // The published debug help table ("TessikCallStack"), or null.
    static DebugHelpTable* GetDebugHelpTable();
    // Publishes table as the process's debug help table.
    static void PublishDebugHelpTable(DebugHelpTable* table);

    // Reads the error hook's address from the "TessikException" variable; 0 when
    // it is missing, empty or "00000000".
    static _dword GetErrorHookAddress();
    // Writes address into the "TessikException" variable as "%.8x".
    static void SetErrorHookAddress(_dword address);

    // When storage has registered its hook, asks it to put the debug files of
    // every library it loaded in place, so that their frames get names.
    static void LoadAllLibraryDebugFile();
    // When storage has registered its hook, asks it to remove those files again.
    static void FreeAllLibraryDebugFile();
};

}

// The helper's end: it unloads itself, deletes its own file and ends the
// process that carried it.
#pragma once

#include <windows.h>

namespace TessikHelper
{

// Takes the module's file path, then chains FreeLibrary (module), DeleteFileW
// (the path) and ExitProcess (0) so that nothing returns into the unloaded
// code. Never returns.
__attribute__((noreturn)) void EndHelper(HMODULE module);

}

// Test support: an executable mapped into the test process as a module, so that
// a test calls its exports the way a foreign module of its process would.
#pragma once

#include "Common/TessikTypes.h"

#include <windows.h>

namespace TestSupport
{

// Loads the executable with the system loader and binds its imports (the
// loader binds them only for the main executable and for libraries). Returns
// null on failure. Free the module with FreeLibrary.
HMODULE LoadExecutableAsModule(const _char* path);

// The address of an export, as the type the caller expects.
template <typename T>
T GetExport(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}

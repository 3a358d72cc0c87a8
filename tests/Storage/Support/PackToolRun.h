// Test support: runs the pack tool as the program it is.
#pragma once

#include <string>

namespace StorageTest
{

// The pack tool's exit code for the command line arguments, run in folder;
// -1 when it did not run to its end.
int RunPackTool(const std::wstring& arguments, const wchar_t* folder);

}

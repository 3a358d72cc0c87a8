/*
 * Starts the pack tool as a child process by its full path, so the tool is found whatever folder
 * it runs in, and hands back its exit code.
 */
#include "tests/Storage/Support/PackToolRun.h"

#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "tests/Support/TestProcess.h"

namespace StorageTest
{

namespace
{

// Taken at static initialisation, while the build folder is current.
const std::wstring sToolPath = FullPathOf(TESSIK_WIDEN(PACK_TOOL_PATH));

}

int RunPackTool(const std::wstring& arguments, const wchar_t* folder)
{
    TestSupport::ChildProcess tool;
    // The quotes keep a tool path with spaces one argument.
    const std::wstring line = L"\"" + sToolPath + L"\" " + arguments;
    _dword code = 0;
    if (!tool.Start(line.c_str(), folder) || !tool.WaitForExit(60000, code))
        return -1;
    return (int) code;
}

}

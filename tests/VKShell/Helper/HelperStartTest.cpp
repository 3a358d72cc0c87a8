// The helper's start refuses a program name that would not stay one quoted
// path on the command line, and a line that would be cut. The program named
// exists (the process probe, which ends at once without its arguments), so
// only the refusal keeps it from starting.
#include "helperdll/HelperCommand.h"
#include "helperdll/HelperStart.h"
#include "tests/VKShell/Support/LauncherPath.h"

#include <gtest/gtest.h>

#include <string>

TEST(HelperStart, NamesThatCannotBeQuotedAsOnePathStartNothing)
{
    const std::wstring probe((const _char*) VKShellTest::BuildPath(PROCESS_PROBE_PATH));
    const std::wstring smuggled = probe + L"\" -x";
    const std::wstring longArguments(TessikHelper::_COMMAND_CHARACTERS, L'x');
    struct Case
    {
        const wchar_t* mProgram;
        const wchar_t* mArguments;
    };
    const Case cases[] = {
        { nullptr, nullptr },
        { L"", L"-u" },
        { smuggled.c_str(), nullptr },
        { probe.c_str(), longArguments.c_str() },
    };
    for (const Case& one : cases)
        EXPECT_FALSE(TessikHelper::StartProgram(one.mProgram, one.mArguments))
            << (one.mProgram != nullptr ? one.mProgram : L"<null>");
}

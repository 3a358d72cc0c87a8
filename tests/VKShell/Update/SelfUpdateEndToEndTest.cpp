// The self-update end to end in processes of their own: a launcher in a
// scratch folder finds a game version whose manifest carries another launcher
// executable, writes it beside itself with the helper, ends, and the helper,
// run by the system's rundll32, puts the new executable in its place and
// starts it. The new launcher finds itself equal to the manifest's, runs the
// game, and the helper, the patch file and the old executable are gone.
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/FileSystem.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using ShellTest::ReadBytes;
using ShellTest::ReadGameRuns;
using ShellTest::ValueOf;
using ShellTest::WaitForProcessEnd;
using ShellTest::WaitForRuns;
using ShellTest::WaitUntilGone;

namespace
{

// A generous bound against a hang, not a measurement.
const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;
const wchar_t* const _LAUNCHER = L"VKShell_NDX_XJ.exe";

}

// The launcher's folder by name: a plain one, and one whose name the system's
// code page cannot carry (the tests pin code page 1252).
class VKShellSelfUpdateEndToEnd : public ::testing::TestWithParam<const wchar_t*>
{
};

INSTANTIATE_TEST_SUITE_P(Folders, VKShellSelfUpdateEndToEnd,
                         ::testing::Values(L"launcher", L"\x0418\x0433\x0440\x0430 \x03a9"));

TEST_P(VKShellSelfUpdateEndToEnd, TheLauncherReplacesItselfThroughTheHelperAndTheNewOneRuns)
{
    TestSupport::ScratchFolder scratch;
    const Tessik::String root = scratch.Path() + L"\\" + GetParam();
    ASSERT_TRUE(Tessik::FileSystem::CreateDir(root));
    ASSERT_TRUE(Tessik::FileSystem::Copy(VKShellTest::BuildPath(SHELL_HARNESS_PATH), root + L"\\" + _LAUNCHER));
    const Tessik::String launcher = root + L"\\" + _LAUNCHER;
    // A runnable launcher of other bytes: the same program with data behind it.
    const std::string newLauncher = ReadBytes(launcher) + "a newer launcher";
    ASSERT_TRUE(Tessik::FileSystem::Save((_dword) newLauncher.size(), newLauncher.data(),
                                         root + L"\\version\\" + _LAUNCHER));
    ASSERT_TRUE(ShellTest::MakeGameVersion(root));
    ASSERT_TRUE(Tessik::FileSystem::Save(17, "MultiShell true\r\n", root + L"\\DebugConfig.cfg"));
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", root);

    TestSupport::ChildProcess first;
    ASSERT_TRUE(first.Start(Tessik::String(L"\"") + launcher + L"\" -u", root));
    _dword code = 1;
    ASSERT_TRUE(first.WaitForExit(_PROCESS_WAIT, code));
    EXPECT_EQ(0u, code);
    const std::vector<std::vector<std::string>> runs = WaitForRuns(root, 1);
    ASSERT_EQ(1u, runs.size()) << "the new launcher did not run the game";
    ASSERT_TRUE(WaitForProcessEnd(ValueOf(runs[0], "process")));

    EXPECT_EQ(std::string::npos, ValueOf(runs[0], "commandline").find("-u")) << "the helper started it anew";
    EXPECT_TRUE(newLauncher == ReadBytes(launcher)) << "the executable was not replaced";
    EXPECT_TRUE(WaitUntilGone(root + L"\\HelperDll.dll"));
    EXPECT_EQ("<missing>", ReadBytes(launcher + L".exepatch"));
    EXPECT_EQ("<missing>", ReadBytes(launcher + L".exeold"));
    EXPECT_EQ(1u, ReadGameRuns(root).size()) << "the first launcher ran no game";
}

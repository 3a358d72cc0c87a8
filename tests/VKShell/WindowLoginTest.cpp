// The player's login through the window, end to end in processes of their
// own: a launcher in a standalone run shows its account fields, the driver
// types an account and a password and presses LOGIN, and the sample game is
// started with the typed account. Neither the trace nor the game sees the
// password.
#include "LauncherPath.h"
#include "ShellTestSupport.h"

#include "Common/FileSystem.h"
#include "Support/ScopedVariable.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using ShellTest::ReadGameRuns;
using ShellTest::ValueOf;

namespace
{

// Generous bounds against a hang, not measurements.
const DWORD _PROCESS_WAIT = 60000;
const wchar_t* const _HARNESS = L"VKShellHarness.exe";
const char* const _PASSWORD = "s3cret!word";

// The bytes of every file in folder, as one text.
std::string AllBytesIn(const Tessik::String& folder)
{
    std::string bytes;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\*").Text(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return bytes;
    do
    {
        std::ifstream file((const wchar_t*) (folder + L"\\" + found.cFileName), std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return bytes;
}

// The password as UTF-16 bytes, the way the trace files would hold it.
std::string WidePassword()
{
    std::string wide;
    for (const char* at = _PASSWORD; *at != 0; at++)
        wide += std::string(1, *at) + std::string(1, '\0');
    return wide;
}

}

TEST(VKShellWindowRun, TheDriverLogsInThroughTheWindowAndTheGameGetsTheTypedAccount)
{
    TestSupport::ScratchFolder folder;
    folder.CopyIn(VKShellTest::BuildPath(SHELL_HARNESS_PATH), _HARNESS);
    ASSERT_TRUE(ShellTest::MakeGameVersion(folder.Path()));
    folder.WriteText(L"DebugConfig.cfg", "MultiShell true\r\ntracelog true\r\n");
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", folder.Path());

    TestSupport::ChildProcess launcher;
    ASSERT_TRUE(launcher.Start(Tessik::String(L"\"") + folder.Path() + L"\\" + _HARNESS + L"\" -u -login", folder.Path()));
    TestSupport::ChildProcess driver;
    const Tessik::String driverLine = Tessik::String(L"\"") + VKShellTest::BuildPath(SHELL_DRIVER_PATH) +
                                      L"\" login typed_player " + L"s3cret!word 60000";
    ASSERT_TRUE(driver.Start(driverLine, folder.Path()));
    _dword driverCode = 1, launcherCode = 1;
    ASSERT_TRUE(driver.WaitForExit(_PROCESS_WAIT, driverCode));
    EXPECT_EQ(0u, driverCode);
    ASSERT_TRUE(launcher.WaitForExit(_PROCESS_WAIT, launcherCode));
    EXPECT_EQ(0u, launcherCode);

    const auto runs = ReadGameRuns(folder.Path());
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ("typed_player", ValueOf(runs[0], "username"));
    EXPECT_EQ("1", ValueOf(runs[0], "initialized"));
    const std::string trace = AllBytesIn(folder.Path() + L"\\Log");
    EXPECT_NE(std::string::npos, trace.find(std::string("S\0H\0E\0L\0L\0", 10))) << "the trace was written";
    EXPECT_EQ(std::string::npos, trace.find(WidePassword()));
    EXPECT_EQ(std::string::npos, trace.find(_PASSWORD));
    EXPECT_EQ(std::string::npos, AllBytesIn(folder.Path()).find(_PASSWORD)) << "nor in the game's record";
}

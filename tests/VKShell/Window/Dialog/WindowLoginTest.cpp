// The player's login through the window, end to end in processes of their
// own: a launcher in a standalone run shows its account fields, the driver
// types an account and a password and presses LOGIN, and the sample game is
// started with the typed account. Neither the trace nor the game sees the
// password.
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/Files/FileSystem.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/TestProcess.h"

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
const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;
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

struct LoginRun
{
    _dword mDriverCode = 1;
    _dword mLauncherCode = 1;
    std::vector<std::vector<std::string>> mGameRuns;
    std::string mTraceBytes;
    std::string mFolderBytes;
};

// A standalone launcher with these developer options besides multishell and the
// trace log, logged in by the driver; what each side left.
LoginRun LogInThroughTheWindow(const std::string& options)
{
    LoginRun result;
    TestSupport::ScratchFolder folder;
    folder.CopyIn(VKShellTest::BuildPath(SHELL_HARNESS_PATH), _HARNESS);
    EXPECT_TRUE(ShellTest::MakeGameVersion(folder.Path()));
    folder.WriteText(L"DebugConfig.cfg", ("MultiShell true\r\ntracelog true\r\n" + options).c_str());
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", folder.Path());
    TestSupport::ChildProcess launcher, driver;
    EXPECT_TRUE(launcher.Start(Tessik::String(L"\"") + folder.Path() + L"\\" + _HARNESS + L"\" -u -login",
                               folder.Path()));
    const Tessik::String driverLine = Tessik::String(L"\"") + VKShellTest::BuildPath(SHELL_DRIVER_PATH) +
                                      L"\" login typed_player s3cret!word 60000";
    EXPECT_TRUE(driver.Start(driverLine, folder.Path()));
    EXPECT_TRUE(driver.WaitForExit(_PROCESS_WAIT, result.mDriverCode));
    EXPECT_TRUE(launcher.WaitForExit(_PROCESS_WAIT, result.mLauncherCode));
    result.mGameRuns = ReadGameRuns(folder.Path());
    result.mTraceBytes = AllBytesIn(folder.Path() + L"\\Log");
    result.mFolderBytes = AllBytesIn(folder.Path());
    return result;
}

}

TEST(VKShellWindowRun, TheDriverLogsInThroughTheWindowAndTheGameGetsTheTypedAccount)
{
    const LoginRun run = LogInThroughTheWindow("");
    EXPECT_EQ(0u, run.mDriverCode);
    EXPECT_EQ(0u, run.mLauncherCode);
    ASSERT_EQ(1u, run.mGameRuns.size());
    EXPECT_EQ("typed_player", ValueOf(run.mGameRuns[0], "username"));
    EXPECT_EQ("1", ValueOf(run.mGameRuns[0], "initialized"));
    EXPECT_NE(std::string::npos, run.mTraceBytes.find(std::string("S\0H\0E\0L\0L\0", 10))) << "the trace was written";
    EXPECT_EQ(std::string::npos, run.mTraceBytes.find(WidePassword()));
    EXPECT_EQ(std::string::npos, run.mTraceBytes.find(_PASSWORD));
    EXPECT_EQ(std::string::npos, run.mFolderBytes.find(_PASSWORD)) << "nor in the game's record";
}

// A first run starts with the user's language (en_us here), which the allowed
// list must hold; otherwise the first allowed of en_us, en_eu, zh_cn and zh_tw
// takes its place, so the window's texts, its list and the game agree.
TEST(VKShellWindowRun, TheFirstRunsLanguageFollowsTheAllowedList)
{
    const struct
    {
        const char* mOptions;
        const char* mLanguage;
    } cases[] = {
        { "", "en_us" },
        { "language tr_tr\r\nlanguage en_eu\r\n", "en_eu" },
        { "language tr_tr\r\n", "en_us" },
    };
    for (const auto& each : cases)
    {
        const LoginRun run = LogInThroughTheWindow(each.mOptions);
        ASSERT_EQ(1u, run.mGameRuns.size()) << each.mOptions;
        EXPECT_EQ(each.mLanguage, ValueOf(run.mGameRuns[0], "language")) << each.mOptions;
    }
}

// The standalone road end to end in processes of their own: our tracker
// program registers a game version of the sample game library and our seeder
// program shares it; a launcher in standalone mode with the tracker as its
// file server fetches, verifies and stores the game files by the automatic
// download; the next launcher mounts them, loads the game library from the
// pack, and the login through the window runs the game.
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"
#include "tests/VKShell/Support/VersionServers.h"

#include "Source/Common/Files/FileSystem.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using ShellTest::Quoted;
using ShellTest::TraceText;
using ShellTest::ValueOf;

namespace
{

const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;
const wchar_t* const _LAUNCHER = L"VKShell_NDX_XJ.exe";

class StandaloneDownloadEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = mFolder.Path();
        mGame = mRoot + L"\\launcher";
        ASSERT_TRUE(mServers.Start(mRoot)) << mServers.Outputs();
        const Tessik::String manifest = ShellTest::VersionServers::_MANIFEST;
        ASSERT_TRUE(Tessik::FileSystem::Copy(mRoot + L"\\versions\\VK_NDX_XJ\\" + manifest,
                                             mGame + L"\\VELKOR\\" + manifest));
        ASSERT_TRUE(Tessik::FileSystem::Copy(VKShellTest::LauncherExePath(), mGame + L"\\" + _LAUNCHER));
        const std::string text = "tracelog true\r\nmultishell true\r\nstandalone gamemain_v1.002.qlmf\r\n"
                                 "fsaddress tcp://127.0.0.1:" + std::to_string(mServers.TrackerPort()) + "\r\n";
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), mGame + L"\\DebugConfig.cfg"));
    }

    bool StartLauncher(TestSupport::ChildProcess& launcher)
    {
        return launcher.Start((Quoted(mGame + L"\\" + _LAUNCHER) + L" -u").c_str(), mGame);
    }

    TestSupport::ScratchFolder mFolder;
    Tessik::String mRoot;
    Tessik::String mGame;
    ShellTest::VersionServers mServers;
};

}

TEST_F(StandaloneDownloadEndToEnd, TheFirstRunDownloadsTheGameFilesAndTheNextRunsTheGameFromThePack)
{
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", mRoot);

    TestSupport::ChildProcess first;
    ASSERT_TRUE(StartLauncher(first));
    const bool stored =
        TestSupport::WaitFor([&] { return ShellTest::TraceHolds(mGame, L"[BT] Stored vkgamemain\\vkgamemain.dll\r\n"); });
    EXPECT_TRUE(ShellTest::DriveWindow(mRoot, L"close 60000"));
    _dword code = 1;
    ASSERT_TRUE(first.WaitForExit(_PROCESS_WAIT, code));
    ASSERT_TRUE(stored) << "the first run's trace:\n" << TraceText(mGame);
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(ShellTest::ReadGameRuns(mRoot).empty()) << "no game runs without a login";
    EXPECT_EQ(::GetFileAttributesW((mGame + L"\\VELKOR\\VKGameMain.dll").Text()), INVALID_FILE_ATTRIBUTES)
        << "nothing loose in the game folder";

    const size_t traced = TraceText(mGame).size();
    TestSupport::ChildProcess second;
    ASSERT_TRUE(StartLauncher(second));
    EXPECT_TRUE(ShellTest::DriveWindow(mRoot, L"login player s3cret 60000"));
    const auto runs = ShellTest::WaitForRuns(mRoot, 1);
    ASSERT_TRUE(second.WaitForExit(_PROCESS_WAIT, code));
    ASSERT_EQ(1u, runs.size()) << "the second run's trace:\n" << TraceText(mGame).substr(traced);
    EXPECT_EQ("player", ValueOf(runs[0], "username"));
    EXPECT_EQ(0u, code);
    const std::wstring secondTrace = TraceText(mGame).substr(traced);
    EXPECT_EQ(std::wstring::npos, secondTrace.find(L"[BT] Stored vkgamemain\\vkgamemain.dll"))
        << "the second run fetches nothing";
    EXPECT_EQ(std::wstring::npos, TraceText(mGame).find(L"s3cret")) << "the password never reaches the trace";
}

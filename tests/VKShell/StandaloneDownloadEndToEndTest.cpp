// The standalone road end to end in processes of their own: our tracker
// program registers a game version of the sample game library and our seeder
// program shares it; a launcher in standalone mode with the tracker as its
// file server fetches, verifies and stores the game files by the automatic
// download; the next launcher mounts them, loads the game library from the
// pack, and the login through the window runs the game.
#include "LauncherPath.h"
#include "ShellTestSupport.h"

#include "Common/ByteBuffer.h"
#include "Common/FileSystem.h"
#include "Common/System.h"
#include "Support/GenerousWait.h"
#include "Support/ScopedVariable.h"
#include "Support/TestProcess.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using ShellTest::ValueOf;

namespace
{

const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;
const wchar_t* const _LAUNCHER = L"VKShell_NDX_XJ.exe";
const wchar_t* const _MANIFEST = L"gamemain_v1.002.qlmf";
const char* const _HOSTING = "[TRACKER] Hosting tcp://127.0.0.1:";
const char* const _SERVING = "[SEEDER] Serving tcp://127.0.0.1:";

std::wstring Quoted(const Tessik::String& path)
{
    return L"\"" + std::wstring(path.Text()) + L"\"";
}

// The text of every trace log of the launcher folder (UTF-16 files).
std::wstring TraceText(const Tessik::String& folder)
{
    std::wstring text;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\Log\\*Trace*.log").Text(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return text;
    do
    {
        Tessik::ByteBuffer bytes;
        if (bytes.LoadFile(folder + L"\\Log\\" + found.cFileName))
            text.append((const wchar_t*) bytes.GetData(), bytes.GetSize() / sizeof(wchar_t));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return text;
}

class StandaloneDownloadEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = mFolder.Path();
        mGame = mRoot + L"\\launcher";
        ASSERT_TRUE(BuildVersion());
        ASSERT_TRUE(Tessik::FileSystem::Copy(mRoot + L"\\versions\\VK_NDX_XJ\\" + _MANIFEST,
                                             mGame + L"\\VELKOR\\" + _MANIFEST));
        ASSERT_TRUE(Tessik::FileSystem::Copy(VKShellTest::LauncherExePath(), mGame + L"\\" + _LAUNCHER));
    }

    void TearDown() override
    {
        mSeeder.Kill();
        mTracker.Kill();
    }

    // The sample game library packed as version 1.002 of the product, in the
    // versions folder's layout that the tracker and the seeder read.
    bool BuildVersion()
    {
        const Tessik::String library = Tessik::System::GetProcessDir() + L"\\VKGameMain.dll";
        if (!Tessik::FileSystem::Copy(library, mRoot + L"\\source\\VKGameMain.dll") ||
            !Tessik::FileSystem::CreateDir(mRoot + L"\\versions\\VK_NDX_XJ"))
            return false;
        const std::wstring line = Quoted(VKShellTest::BuildPath(PACK_TOOL_PATH)) +
                                  L" build source versions\\VK_NDX_XJ\\vkgamemain.qlp vkgamemain "
                                  L"versions\\VK_NDX_XJ\\" + _MANIFEST + L" -name VKManifest -version 1.002 -needed";
        TestSupport::ChildProcess tool;
        _dword code = 1;
        return tool.Start(line.c_str(), mRoot) && tool.WaitForExit(_PROCESS_WAIT, code) && code == 0;
    }

    // The port at the end of the program's line that begins with said; 0
    // when it did not say so in time.
    static _word WaitForPort(const TestSupport::ChildProcess& program, const char* said)
    {
        if (!TestSupport::WaitFor([&] { return program.Output().find(said) != std::string::npos; }))
            return 0;
        const std::string output = program.Output();
        return (_word) std::stoul(output.substr(output.find(said) + std::string(said).size()));
    }

    // The tracker on a port the system chose and the seeder logged in at it;
    // the tracker's port.
    _word StartTrackerAndSeeder()
    {
        const std::wstring tracker = Quoted(VKShellTest::BuildPath(TRACKER_PATH)) +
                                     L" --host tcp://127.0.0.1:0 --versions versions";
        if (!mTracker.StartWithOutput(tracker.c_str(), mRoot, (mRoot + L"\\tracker.txt").Text()))
            return 0;
        const _word port = WaitForPort(mTracker, _HOSTING);
        const std::wstring seeder = Quoted(VKShellTest::BuildPath(SEEDER_PATH)) + L" --tracker tcp://127.0.0.1:" +
                                    std::to_wstring(port) + L" --versions versions";
        if (port == 0 || !mSeeder.StartWithOutput(seeder.c_str(), mRoot, (mRoot + L"\\seeder.txt").Text()))
            return 0;
        return WaitForPort(mSeeder, _SERVING) != 0 ? port : 0;
    }

    void WriteOptions(_word trackerPort)
    {
        const std::string text = "tracelog true\r\nmultishell true\r\nstandalone gamemain_v1.002.qlmf\r\n"
                                 "fsaddress tcp://127.0.0.1:" + std::to_string(trackerPort) + "\r\n";
        Tessik::FileSystem::Save((_dword) text.size(), text.data(), mGame + L"\\DebugConfig.cfg");
    }

    bool StartLauncher(TestSupport::ChildProcess& launcher)
    {
        return launcher.Start((Quoted(mGame + L"\\" + _LAUNCHER) + L" -u").c_str(), mGame);
    }

    bool TraceHas(const std::wstring& line) { return TraceText(mGame).find(line) != std::wstring::npos; }

    // The driver of the tests plays the player at the launcher's window.
    bool Drive(const std::wstring& arguments)
    {
        TestSupport::ChildProcess driver;
        _dword code = 1;
        return driver.Start((Quoted(VKShellTest::BuildPath(SHELL_DRIVER_PATH)) + L" " + arguments).c_str(), mRoot) &&
               driver.WaitForExit(_PROCESS_WAIT, code) && code == 0;
    }

    TestSupport::ScratchFolder mFolder;
    Tessik::String mRoot;
    Tessik::String mGame;
    TestSupport::ChildProcess mTracker;
    TestSupport::ChildProcess mSeeder;
};

}

TEST_F(StandaloneDownloadEndToEnd, TheFirstRunDownloadsTheGameFilesAndTheNextRunsTheGameFromThePack)
{
    const _word port = StartTrackerAndSeeder();
    ASSERT_NE(0, port) << "tracker: " << mTracker.Output() << "\nseeder: " << mSeeder.Output();
    WriteOptions(port);
    TestSupport::ScopedVariable gameFolder(L"VKGAMEMAIN_FOLDER", mRoot);

    TestSupport::ChildProcess first;
    ASSERT_TRUE(StartLauncher(first));
    const bool stored = TestSupport::WaitFor([&] { return TraceHas(L"[BT] Stored vkgamemain\\vkgamemain.dll\r\n"); });
    EXPECT_TRUE(Drive(L"close 60000"));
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
    EXPECT_TRUE(Drive(L"login player s3cret 60000"));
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

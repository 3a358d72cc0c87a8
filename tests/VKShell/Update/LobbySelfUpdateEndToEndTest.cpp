// The lobby road end to end: the lobby stand-in of this process lists our
// tracker program as the file server and the version it serves; a launcher
// process with the stand-in as its index server connects, fetches the file
// servers and versions, downloads the version from the tracker and the seeder
// program, records it, finds the version's launcher changed and replaces
// itself through the helper. The new launcher connects again, finds its own
// executable equal to the manifest's and offers the version for play.
#include "tests/VKShell/Support/LauncherPath.h"
#include "tests/VKShell/Support/ShellTestSupport.h"
#include "tests/VKShell/Support/VersionServers.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Network/Core/INetworkManager.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

using namespace LobbyStandIn;
using ShellTest::Quoted;
using ShellTest::ReadBytes;
using ShellTest::TraceText;

namespace
{

const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;
const wchar_t* const _LAUNCHER = L"VKShell_NDX_XJ.exe";

// The id of the launcher process whose window shows; 0 when none did in time.
DWORD ShownLauncherProcess()
{
    HWND window = nullptr;
    TestSupport::WaitFor([&] { return (window = ::FindWindowW(L"#32770", L"VELKOR")) != nullptr; });
    DWORD process = 0;
    if (window != nullptr)
        ::GetWindowThreadProcessId(window, &process);
    return process;
}

class LobbySelfUpdateEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = mFolder.Path();
        mGame = mRoot + L"\\launcher";
        mNetwork = Tessik::CreateNetworkManager();
        // The version carries a launcher of other bytes: the same program with data behind it.
        mNewLauncher = ReadBytes(VKShellTest::LauncherExePath()) + "a newer launcher";
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) mNewLauncher.size(), mNewLauncher.data(),
                                             mRoot + L"\\source\\" + _LAUNCHER));
        ASSERT_TRUE(mServers.Start(mRoot)) << mServers.Outputs();
        ASSERT_TRUE(Tessik::FileSystem::Copy(VKShellTest::LauncherExePath(), mGame + L"\\" + _LAUNCHER));
        mStandIn.reset(new IndexServerStandIn(*mNetwork));
        ASSERT_TRUE(mStandIn->Start());
        QLClientHelper1::FSEntry tracker = {};
        tracker.m_AddressCount = 1;
        tracker.m_Addresses[0] = Tessik::Address{ 0x7F000001, Tessik::Address::_TYPE_TCP, mServers.TrackerPort() };
        mStandIn->SetFSEntries({ tracker });
        mStandIn->SetVersions({ 0x10002 });
        const std::wstring config =
            L"tracelog true\r\nmultishell true\r\nisaddress " + mStandIn->AddressText() + L"\r\n";
        const std::string text(config.begin(), config.end());
        ASSERT_TRUE(Tessik::FileSystem::Save((_dword) text.size(), text.data(), mGame + L"\\DebugConfig.cfg"));
    }

    void TearDown() override
    {
        mStandIn.reset();
        mNetwork->DeleteSingleton(1);
    }

    size_t TraceCount(const std::wstring& part)
    {
        const std::wstring text = TraceText(mGame);
        size_t count = 0;
        for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
            count++;
        return count;
    }

    TestSupport::ScratchFolder mFolder;
    Tessik::String mRoot;
    Tessik::String mGame;
    std::string mNewLauncher;
    Tessik::INetworkManager* mNetwork = nullptr;
    ShellTest::VersionServers mServers;
    std::unique_ptr<IndexServerStandIn> mStandIn;
};

}

TEST_F(LobbySelfUpdateEndToEnd, TheLobbysFileServerBringsAVersionWhoseLauncherReplacesTheRunningOne)
{
    const Tessik::String launcher = mGame + L"\\" + _LAUNCHER;
    TestSupport::ChildProcess first;
    ASSERT_TRUE(first.Start((Quoted(launcher) + L" -u").c_str(), mGame));
    _dword code = 1;
    ASSERT_TRUE(first.WaitForExit(_PROCESS_WAIT, code)) << "the first run's trace:\n" << TraceText(mGame);
    EXPECT_EQ(0u, code);
    const bool valid =
        TestSupport::WaitFor([&] { return ShellTest::TraceHolds(mGame, L"[SHELL] Local version is valid\r\n"); });
    const DWORD second = ShownLauncherProcess();
    EXPECT_TRUE(ShellTest::DriveWindow(mRoot, L"close 60000"));
    EXPECT_TRUE(ShellTest::WaitForProcessEnd(std::to_string(second)));
    ASSERT_TRUE(valid) << "the trace:\n" << TraceText(mGame);

    // Both runs went the lobby's road.
    EXPECT_EQ(2u, TraceCount(L"[IS] Selecting IS : " + mStandIn->AddressText() + L"\r\n"));
    EXPECT_EQ(2u, TraceCount(L"[IS] Got FS address from IS : tcp://127.0.0.1:" +
                             std::to_wstring(mServers.TrackerPort()) + L"\r\n"));
    EXPECT_EQ(2u, TraceCount(L"[IS] Got version from lobby, total 1 versions\r\n"));
    EXPECT_EQ(2u, TraceCount(L"    00010002\r\n"));
    EXPECT_TRUE(ShellTest::TraceHolds(mGame, L"[SHELL] Usable version on file server : gamemain_v1.002.qlmf(1.002["));
    EXPECT_EQ(1u, TraceCount(L"[SHELL] Self update : ")) << "the new launcher updates nothing";
    EXPECT_TRUE(ShellTest::TraceHolds(mGame, L"[SHELL] Check local version gamemain_v1.002.qlmf("))
        << "the first run recorded the version";
    EXPECT_EQ(2u, mStandIn->ReceivedOf(_OP_CONNECT).size());
    EXPECT_EQ(2u, mStandIn->ReceivedOf(_OP_QUERY_FS).size());
    EXPECT_EQ(2u, mStandIn->ReceivedOf(_OP_QUERY_VERSIONS).size());

    // The new launcher is in place, and nothing of the update is left.
    EXPECT_TRUE(mNewLauncher == ReadBytes(launcher)) << "the executable was not replaced";
    EXPECT_TRUE(ShellTest::WaitUntilGone(mGame + L"\\HelperDll.dll"));
    EXPECT_EQ("<missing>", ReadBytes(launcher + L".exepatch"));
}

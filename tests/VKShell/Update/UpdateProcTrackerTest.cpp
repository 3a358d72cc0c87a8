// The update procedure's file-server road against our tracker and seeder
// programs: in this process the real window and the procedure on a shell
// thread of the test, with the launcher's own BT and resource downloaders and
// the lobby's version list answered by the test. A fresh game folder gets the
// tracker's usable version: its manifest and game files are downloaded,
// verified, stored and recorded, and the game library is loaded; the next run
// finds the recorded version valid and fetches nothing.
#include "VKShell/Entry/VKShellEngine.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Update/VKShellUpdate.h"
#include "tests/VKShell/Support/ShellWindowRun.h"
#include "tests/VKShell/Support/VersionServers.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace VKShellWindow;

namespace
{

// What the capture holds, for failure messages.
std::wstring TextOf(const DebugOutputCapture& trace)
{
    std::wstring text;
    for (const std::wstring& line : trace.Texts())
        text += line;
    return text;
}

DWORD WINAPI RunUpdate(void* window)
{
    return VKShellUpdate::UpdateProc((_dword) (DWORD_PTR) window, 0);
}

class UpdateProcTrackerTest : public ::testing::Test
{
protected:
    UpdateProcTrackerTest() : mInScratch(mScratch.Path()) {}
    ~UpdateProcTrackerTest() override { EndRun(); }

    // The window and the engine of one launcher run, the lobby's list
    // holding 1.002, the tracker as the file server; the procedure started.
    void StartRun(const Tessik::Array<LocalVersionEntry>& localVersions)
    {
        mRun.reset(new ShellWindowRun);
        Tessik::CreateNetworkManager();
        VKShellEngine::CreateDownloaders();
        ASSERT_NE(nullptr, Tessik::GetResourceDownloaderSingleton());
        Tessik::GetResourceDownloaderSingleton()->AddServer(
            (L"tcp://127.0.0.1:" + std::to_wstring(mServers.TrackerPort())).c_str());
        VKShellContext& context = mRun->mContext;
        context.mLobbyVersions.Append(VKShellContext::ParseVersion(L"1.002"));
        context.mVersionListReceived = 1;
        for (_dword i = 0; i < localVersions.Number(); i++)
            context.mLocalVersions.Append(localVersions[i]);
        ASSERT_TRUE(mRun->Open());
        mShell = ::CreateThread(nullptr, 0, RunUpdate, mRun->Window(), 0, nullptr);
    }

    // Closes the window, waits for the procedure and releases the engine.
    void EndRun()
    {
        if (mShell != nullptr)
        {
            ::PostMessageW(mRun->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
            EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(mShell, TestSupport::_GENEROUS_WAIT));
            ::CloseHandle(mShell);
            mShell = nullptr;
        }
        if (mRun)
            mRun->mContext.UnloadGameLibrary();
        mRun.reset();
        // The procedure made the game folder current; the launcher's entry
        // goes back to its start folder the same way.
        Tessik::FileSystem::SetCurrentDir(mScratch.Path());
    }

    // Waits while the engine clock moves slowly on: the programs on the other
    // side of the links run on the real clock.
    static bool WaitTicking(const std::function<bool()>& condition)
    {
        return TestSupport::WaitFor([&] {
            Tessik::Clock::AdvanceTestClock(5);
            return condition();
        });
    }

    bool Playable()
    {
        VKShellContext& context = mRun->mContext;
        return context.mGameLibrary != nullptr && mRun->IsShown(_ACCOUNT_EDIT);
    }

    TestSupport::ScratchFolder mScratch;
    Tessik::ScopedCurrentDir mInScratch;
    ShellTest::VersionServers mServers;
    std::unique_ptr<ShellWindowRun> mRun;
    HANDLE mShell = nullptr;
};

}

TEST_F(UpdateProcTrackerTest, TheTrackersVersionIsDownloadedRecordedAndFoundValidByTheNextRun)
{
    ASSERT_TRUE(mServers.Start(mScratch.Path())) << mServers.Outputs();
    Tessik::Array<LocalVersionEntry> recorded(20, 10);
    {
        DebugOutputCapture trace;
        StartRun(recorded);
        ASSERT_TRUE(WaitTicking([&] { return Playable(); })) << mServers.Outputs() << "\n" << TextOf(trace);
        VKShellContext& context = mRun->mContext;
        EXPECT_TRUE(trace.Contains(L"[SHELL] Usable version on file server : gamemain_v1.002.qlmf(1.002[])\r\n"));
        EXPECT_TRUE(trace.Contains(L"[SHELL] Update to 1.002[]\r\n"));
        EXPECT_TRUE(trace.Contains(L"[BT] Stored vkgamemain\\vkgamemain.dll\r\n"));
        ASSERT_EQ(1u, context.mLocalVersions.Number());
        EXPECT_STREQ(L"gamemain_v1.002.qlmf", (const _char*) context.mLocalVersions[0].mObject2);
        EXPECT_STREQ(L"1.002", mRun->mResources->GetManifestVersion());
        recorded.Append(context.mLocalVersions[0]);
        EndRun();
    }

    DebugOutputCapture trace;
    StartRun(recorded);
    ASSERT_TRUE(WaitTicking([&] { return Playable(); })) << TextOf(trace);
    EXPECT_TRUE(trace.Contains(L"[SHELL] Use local version 1.002[VKManifest]\r\n")) << TextOf(trace);
    EXPECT_FALSE(trace.Contains(L"[SHELL] Delete local invalid manifest\r\n")) << "the stored manifest is the tracker's";
    EXPECT_EQ((_dword) -1, mRun->mContext.mManifestTaskID) << "nothing to fetch";
}

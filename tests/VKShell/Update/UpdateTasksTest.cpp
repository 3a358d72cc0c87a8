// The update procedure's download tasks in the resource downloader over a
// fake file downloader (2.5 KiB/s): their progress, the remaining time of
// their files, their release, and the downloader's preparation.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Update/VKShellUpdatePrepare.h"
#include "VKShell/Update/VKShellUpdateTasks.h"
#include "tests/VKShell/Support/ShellTestSupport.h"

#include "Source/Common/System/Clock.h"
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Builds on the downloader fixture and adds one ready-made task, so the progress and release tests
// share the same file sizes. The two files come to 30720 bytes, the figure the progress check
// divides by.
class UpdateTasksTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    // A task of two files of 10240 and 20480 bytes.
    _dword MakeTask()
    {
        const _dword task = mDownloader->CreateDownloadTask(L"VKGameMain", 1, 2);
        EXPECT_TRUE(mDownloader->AddDownloadFile(task, L"a.dat", nullptr, 10240, 0));
        EXPECT_TRUE(mDownloader->AddDownloadFile(task, L"b.dat", nullptr, 20480, 0));
        return task;
    }
};

}

TEST_F(UpdateTasksTest, TasksThatDoNotExistYetOrAnyMore)
{
    // Task 0 reads as not begun, with a share of 0. The id -1 marks a released task and reads as
    // complete, with a share of 1. The time is 0 for both, as neither has bytes to wait for.
    struct Case { _dword mTask; bool mWantTime; float mValue; } cases[] = {
        { 0, false, 0.0f }, { 0, true, 0.0f }, { (_dword) -1, false, 1.0f }, { (_dword) -1, true, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mValue, VKShellUpdate::UpdateProgress(c.mTask, c.mWantTime)) << c.mTask << " " << c.mWantTime;
}

TEST_F(UpdateTasksTest, TheRemainingTimeCountsTheMissingBytesAtTheSpeedInKiBPerSecond)
{
    const _dword task = MakeTask();
    // The first file is half done and leaves 5120 of its 10240 bytes; the second is complete and
    // adds nothing to the time. 2.5 KiB/s is 2560 bytes a second, so 5120 bytes take 2 seconds, or
    // 2000 ms.
    mFiles.Progress(1) = 0.5f;
    mFiles.Progress(2) = 1.0f;
    // 5120 bytes left at 2.5 KiB/s.
    EXPECT_FLOAT_EQ(2000.0f, VKShellUpdate::UpdateProgress(task, 1));
    Tessik::Clock::AdvanceTestClock(101);
    // Done are 5120 + 20480 = 25600 of 30720 bytes, a share of about 0.833, weighted by size and
    // not by file count.
    EXPECT_NEAR(25600.0f / 30720.0f, VKShellUpdate::UpdateProgress(task, 0), 0.0001f);
}

TEST_F(UpdateTasksTest, AReleasedTaskIsNeverPolledAgain)
{
    _dword task = MakeTask();
    // The release overwrites the caller's variable with -1, so the id is copied first; the lookup
    // in the downloader would otherwise ask for -1 and not for the released task.
    const _dword id = task;
    VKShellUpdate::ReleaseFinishedTask(task);
    EXPECT_EQ((_dword) -1, task);
    EXPECT_EQ((_dword) -1, mDownloader->GetDownloadTaskIndex(id)) << "released in the downloader";
    EXPECT_EQ(1.0f, VKShellUpdate::UpdateProgress(task, 0));
    EXPECT_EQ(2u, mFiles.mReleased.size());
}

TEST_F(UpdateTasksTest, TheDeveloperOptionsFileServersReachTheDownloaderInAStandaloneRun)
{
    struct Case
    {
        const char* mName;
        const _char* mStandalone;
        _dword mNoBackDownload;
        std::vector<std::wstring> mServers;
        _dword mAutoDownload;
    } cases[] = {
        { "standalone", L"game.txt", 0, { L"tcp://127.0.0.1:7000", L"udp://127.0.0.2:7001" }, 1 },
        { "standalone without background download", L"game.txt", 1,
          { L"tcp://127.0.0.1:7000", L"udp://127.0.0.2:7001" }, 0 },
        { "the lobby hands them over itself", L"", 0, {}, 0 },
    };
    for (const Case& c : cases)
    {
        VKShellContext context;
        VKShellLobby lobby;
        context.mStandaloneManifest = c.mStandalone;
        context.mLaunchSettings.mNoBackDownload = c.mNoBackDownload;
        context.mFSAddresses.Append(ShellTest::MakeAddress(0x7F000001, Tessik::Address::_TYPE_TCP, 7000));
        context.mFSAddresses.Append(ShellTest::MakeAddress(0x7F000002, Tessik::Address::_TYPE_UDP, 7001));
        // The downloader and its fake files serve every pass, so both are reset here. Automatic
        // download starts switched on, which means that an expected 0 can only come from
        // PrepareDownloader turning it off.
        mFiles.mServers.clear();
        mDownloader->SetAutoDownload(1);
        VKShellUpdate::PrepareDownloader(context);
        EXPECT_EQ(c.mServers, mFiles.mServers) << c.mName;
        EXPECT_EQ(c.mAutoDownload, mDownloader->GetAutoDownload()) << c.mName;
    }
}

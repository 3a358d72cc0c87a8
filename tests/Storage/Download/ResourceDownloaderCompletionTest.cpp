// What happens when a task completes: deferred calls on the polling thread in
// slices of 50 ms, the other calls and the minimum time on the worker, and
// releases while the worker holds a task or has one queued.
#include "Source/Common/System/Clock.h"
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using DownloadTest::WaitUntil;
using Tessik::DownloadTaskCallback;
using Tessik::IResourceDownloader;

namespace
{

struct CallRecord
{
    std::atomic<int> mCalls{ 0 };
    // Test-clock milliseconds each call takes.
    _dword mCost = 0;
};

void Count(_dword user, _dword)
{
    CallRecord* record = (CallRecord*) user;
    if (record->mCost > 0)
        Tessik::Clock::AdvanceTestClock(record->mCost);
    record->mCalls++;
}

class ResourceDownloaderCompletionTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    // A started task without files (complete at its first poll) with calls
    // that count into record.
    _dword TaskWithCalls(CallRecord& record, int deferred, int direct)
    {
        const _dword id = mDownloader->CreateDownloadTask(L"calls", 1, 0);
        for (int call = 0; call < deferred + direct; call++)
        {
            const DownloadTaskCallback callback = { call < deferred ? 1u : 0u, &Count, (_dword) &record, 0 };
            EXPECT_TRUE(mDownloader->AddCallback(id, &callback));
        }
        return id;
    }
    _dword StateOf(_dword id) { return PollNow(mDownloader->GetDownloadTaskIndex(id)).mState; }
    bool WaitForState(_dword id, _dword state)
    {
        return WaitUntil([&] { return StateOf(id) == state; });
    }
};

}

TEST_F(ResourceDownloaderCompletionTest, DeferredCallsRunOnThePollsAtMostFiftyMillisecondsAtATime)
{
    CallRecord record;
    record.mCost = 30;
    const _dword id = TaskWithCalls(record, 4, 0);
    const _dword index = mDownloader->GetDownloadTaskIndex(id);

    // Without runCompletion a complete task is just done.
    const _dword quiet = TaskWithCalls(record, 1, 0);
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_DONE, PollLater(mDownloader->GetDownloadTaskIndex(quiet), false).mState);

    Tessik::DownloadTaskState state = PollLater(index);
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_DEFERRED, state.mState);
    EXPECT_EQ(0.0f, state.mProgress);
    EXPECT_EQ(0, record.mCalls);
    // 30 ms each: the second call passes the 50 ms of its poll.
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_DEFERRED, PollLater(index).mState);
    EXPECT_EQ(2, record.mCalls);
    state = PollLater(index);
    EXPECT_EQ(4, record.mCalls);
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_DONE, state.mState);
    EXPECT_EQ(1.0f, state.mProgress);
    PollLater(index);
    EXPECT_EQ(4, record.mCalls);
}

TEST_F(ResourceDownloaderCompletionTest, TheWorkerRunsTheDirectCallsThenLeavesTheDeferredOnesToThePolls)
{
    CallRecord direct, deferred;
    const _dword id = mDownloader->CreateDownloadTask(L"mixed", 1, 0);
    const DownloadTaskCallback first = { 0, &Count, (_dword) &direct, 0 };
    const DownloadTaskCallback second = { 1, &Count, (_dword) &deferred, 0 };
    EXPECT_TRUE(mDownloader->AddCallback(id, &first));
    EXPECT_TRUE(mDownloader->AddCallback(id, &second));
    const Tessik::DownloadTaskState queued = PollLater(mDownloader->GetDownloadTaskIndex(id));
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_QUEUED, queued.mState);
    EXPECT_EQ(0.0f, queued.mProgress);

    ASSERT_TRUE(WaitForState(id, IResourceDownloader::_STATE_DEFERRED));
    EXPECT_EQ(1, direct.mCalls);
    EXPECT_EQ(0, deferred.mCalls);
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_DONE, PollLater(mDownloader->GetDownloadTaskIndex(id)).mState);
    EXPECT_EQ(1, deferred.mCalls);
    EXPECT_EQ(1, direct.mCalls);
}

TEST_F(ResourceDownloaderCompletionTest, ATaskReleasedWhilePreloadingIsLeftToTheWorker)
{
    CallRecord held, later;
    const _dword id = TaskWithCalls(held, 0, 1);
    mDownloader->SetMinimumTime(id, 60000);
    PollLater(mDownloader->GetDownloadTaskIndex(id));
    // Past its calls, the worker waits for the minimum time in state 3.
    ASSERT_TRUE(WaitForState(id, IResourceDownloader::_STATE_PRELOADING));
    EXPECT_TRUE(mDownloader->ReleaseDownloadTask(id));
    EXPECT_EQ(0u, mDownloader->GetDownloadTaskNumber());

    // A later task's call runs only once the worker let the first one go.
    const _dword next = TaskWithCalls(later, 0, 1);
    PollLater(mDownloader->GetDownloadTaskIndex(next));
    Tessik::Clock::AdvanceTestClock(60000);
    ASSERT_TRUE(WaitUntil([&] { return later.mCalls == 1; }));
    ASSERT_TRUE(WaitForState(next, IResourceDownloader::_STATE_DONE));
    EXPECT_EQ(1, held.mCalls);
}

TEST_F(ResourceDownloaderCompletionTest, ReleasingAllWithAQueuedWorkerCallReturns)
{
    CallRecord held, queued, after;
    const _dword busy = TaskWithCalls(held, 0, 1);
    mDownloader->SetMinimumTime(busy, 60000);
    PollLater(mDownloader->GetDownloadTaskIndex(busy));
    ASSERT_TRUE(WaitForState(busy, IResourceDownloader::_STATE_PRELOADING));
    const _dword waiting = TaskWithCalls(queued, 0, 1);
    EXPECT_EQ((_dword) IResourceDownloader::_STATE_QUEUED, PollLater(mDownloader->GetDownloadTaskIndex(waiting)).mState);

    std::atomic<bool> returned{ false };
    std::thread releasing([&] {
        mDownloader->ReleaseAllDownloadTasks();
        returned = true;
    });
    const bool done = WaitUntil([&] { return returned.load(); });
    if (!done)
        releasing.detach();
    else
        releasing.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(0u, mDownloader->GetDownloadTaskNumber());

    // The dropped call never runs: a later task's call does, and the dropped
    // one has not.
    Tessik::Clock::AdvanceTestClock(60000);
    const _dword next = TaskWithCalls(after, 0, 1);
    PollLater(mDownloader->GetDownloadTaskIndex(next));
    ASSERT_TRUE(WaitUntil([&] { return after.mCalls == 1; }));
    EXPECT_EQ(0, queued.mCalls);
}

TEST_F(ResourceDownloaderCompletionTest, DestroyingTheDownloaderEndsAWorkerWaitingForTheMinimumTime)
{
    CallRecord held;
    const _dword id = TaskWithCalls(held, 0, 1);
    mDownloader->SetMinimumTime(id, 60000);
    PollLater(mDownloader->GetDownloadTaskIndex(id));
    ASSERT_TRUE(WaitForState(id, IResourceDownloader::_STATE_PRELOADING));

    std::atomic<bool> returned{ false };
    std::thread destroying([&] {
        mDownloader->DeleteSingleton(1);
        returned = true;
    });
    const bool done = WaitUntil([&] { return returned.load(); });
    if (!done)
        destroying.detach();
    else
        destroying.join();
    ASSERT_TRUE(done);
    EXPECT_TRUE(mFiles.mDestroyed);
}

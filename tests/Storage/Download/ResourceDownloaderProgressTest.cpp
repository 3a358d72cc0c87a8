// A download task's progress as the shell polls it: measured from the file
// downloader's values at most every 100 ms, kept below 1.0 until every file
// is complete, never falling, held while paused.
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "tests/Storage/Download/Support/ResourceDownloaderFixture.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using Tessik::DownloadTaskState;
using Tessik::IResourceDownloader;

namespace
{

class ResourceDownloaderProgressTest : public DownloadTest::ResourceDownloaderFixture
{
protected:
    // A started task with one file per size (insertion order), each at its
    // progress; the id.
    _dword TaskOf(const std::vector<_dword>& sizes, const std::vector<float>& progress)
    {
        // Insertion order keeps a file's position equal to its index in sizes; sorted by name,
        // f10.bin would come before f2.bin.
        const _dword id = mDownloader->CreateDownloadTask(L"files", 1, IResourceDownloader::_FLAG_INSERTION_ORDER);
        for (size_t file = 0; file < sizes.size(); file++)
        {
            const std::wstring name = L"f" + std::to_wstring(file) + L".bin";
            EXPECT_TRUE(mDownloader->AddDownloadFile(id, name.c_str(), nullptr, sizes[file], 0));
            // Task numbers start at 1 and no background requests are made here, so the number of
            // downloads is also the newest task's number. progress needs at least as many entries
            // as sizes.
            mFiles.Progress((_dword) mFiles.mDownloads.size()) = progress[file];
        }
        return id;
    }
};

// Holds a lock on a thread of its own from construction to destruction.
class LockHolder
{
public:
    explicit LockHolder(Tessik::CriticalSection& lock)
        : mThread([this, &lock] {
              Tessik::ScopedLock held(lock);
              mHeld.set_value();
              mRelease.get_future().wait();
          })
    {
        // Returns only once the thread owns the lock, so a poll after construction is certain to
        // find it held.
        mHeld.get_future().wait();
    }
    ~LockHolder()
    {
        // The thread must be let go before the join, or the join would wait forever. After it the
        // lock is free, and the std::thread may be destroyed without ending the process.
        mRelease.set_value();
        mThread.join();
    }

private:
    // Both promises are declared before mThread because members are built in this order and the
    // thread uses them as soon as it starts.
    std::promise<void> mHeld;
    std::promise<void> mRelease;
    std::thread mThread;
};

}

TEST_F(ResourceDownloaderProgressTest, ProgressByTable)
{
    struct Case
    {
        std::vector<_dword> mSizes;
        std::vector<float> mProgress;
        float mExpected;
        _dword mState;
    };
    const _dword unknown = (_dword) -1;
    // A file of unknown size counts as 1048576 bytes while unfinished: row one has 100 + 150 + 0 =
    // 250 bytes done of 1048976. Row three totals 4000000000, beyond a signed 32-bit range, and
    // its 0.999 is capped at 0.996 because no file is complete. Sizes of zero give 0.0 rather than
    // a division by zero, and a task without files is complete at once.
    const Case cases[] = {
        { { 100, 300, unknown }, { 1.0f, 0.5f, 0.0f }, 250.0f / (100 + 300 + 1048576), 1 },
        { { 100, 300 }, { 1.0f, 0.5f }, 250.0f / 400.0f, 1 },
        { { 2000000000u, 2000000000u }, { 0.999f, 0.999f }, 0.996f, 1 },
        { { 5, unknown }, { 1.0f, 1.0f }, 1.0f, 5 },
        { { 0, 0 }, { 0.5f, 0.5f }, 0.0f, 1 },
        { {}, {}, 1.0f, 5 },
    };
    for (const Case& c : cases)
    {
        const _dword id = TaskOf(c.mSizes, c.mProgress);
        const DownloadTaskState state = PollLater(mDownloader->GetDownloadTaskIndex(id));
        EXPECT_EQ(id, state.mID);
        EXPECT_STREQ(L"files", state.mName);
        EXPECT_EQ(c.mSizes.size(), state.mFileNumber);
        EXPECT_NEAR(c.mExpected, state.mProgress, 1e-6) << c.mSizes.size();
        EXPECT_EQ(c.mState, state.mState) << c.mSizes.size();
        EXPECT_TRUE(mDownloader->ReleaseDownloadTask(id));
    }
}

TEST_F(ResourceDownloaderProgressTest, PollsWithinAHundredMillisecondsAreNotRecomputedAndProgressNeverFalls)
{
    const _dword id = TaskOf({ 100 }, { 0.25f });
    const _dword index = mDownloader->GetDownloadTaskIndex(id);
    EXPECT_NEAR(0.25f, PollLater(index).mProgress, 1e-6);

    mFiles.Progress(1) = 0.5f;
    // 50 ms after the last measurement the old value stands. The next step brings the total to 101
    // ms, just past the limit, and 0.5 appears.
    Tessik::Clock::AdvanceTestClock(50);
    EXPECT_NEAR(0.25f, PollNow(index).mProgress, 1e-6);
    Tessik::Clock::AdvanceTestClock(51);
    EXPECT_NEAR(0.5f, PollNow(index).mProgress, 1e-6);

    // The raw value drops to 0.1, but the task keeps the highest progress it has reported.
    mFiles.Progress(1) = 0.1f;
    EXPECT_NEAR(0.5f, PollLater(index).mProgress, 1e-6);
}

// The file downloader writes its progress under the published network
// manager's lock: a poll while another thread holds it leaves the task as it
// was, and a later poll measures again.
TEST_F(ResourceDownloaderProgressTest, APollWhileTheNetworkManagersLockIsHeldElsewhereLeavesTheTaskAsItWas)
{
    Tessik::INetworkManager* network = Tessik::CreateNetworkManager();
    ASSERT_NE(nullptr, network);
    const _dword id = TaskOf({ 100 }, { 0.25f });
    const _dword index = mDownloader->GetDownloadTaskIndex(id);
    EXPECT_NEAR(0.25f, PollLater(index).mProgress, 1e-6);

    mFiles.Progress(1) = 0.5f;
    {
        LockHolder holder(*network->GetLock());
        // Enough time has passed for a new measurement, so the old value here comes from the held
        // lock and not from the 100 ms limit.
        EXPECT_NEAR(0.25f, PollLater(index).mProgress, 1e-6);
    }
    EXPECT_NEAR(0.5f, PollLater(index).mProgress, 1e-6);
    network->DeleteSingleton(1);
}

TEST_F(ResourceDownloaderProgressTest, APausedTaskIsNotMeasuredAndPausesReachEveryFile)
{
    const _dword id = TaskOf({ 100, 100 }, { 0.5f, 0.5f });
    const _dword index = mDownloader->GetDownloadTaskIndex(id);
    EXPECT_TRUE(mDownloader->PauseDownloadTask(id));
    // Pausing a paused task succeeds without asking the files again, so the fake still lists each
    // one once.
    EXPECT_TRUE(mDownloader->PauseDownloadTask(id));
    EXPECT_EQ((std::vector<_dword>{ 1, 2 }), mFiles.mPaused);
    // The task was paused before its first measurement, so it shows 0.0 although both files stand
    // at 0.5.
    EXPECT_NEAR(0.0f, PollLater(index).mProgress, 1e-6);

    EXPECT_TRUE(mDownloader->ResumeDownloadTask(id));
    EXPECT_EQ((std::vector<_dword>{ 1, 2 }), mFiles.mResumed);
    EXPECT_NEAR(0.5f, PollLater(index).mProgress, 1e-6);

    mDownloader->PauseAll();
    EXPECT_TRUE(mDownloader->IsAllPaused());
    // While everything is paused, single tasks can be neither paused nor resumed, and both calls
    // fail.
    EXPECT_FALSE(mDownloader->PauseDownloadTask(id));
    EXPECT_FALSE(mDownloader->ResumeDownloadTask(id));
    mFiles.Progress(1) = 1.0f;
    // The files now amount to (100 + 50) / 200 = 0.75, but the task holds 0.5 until ResumeAll lets
    // it be measured again.
    EXPECT_NEAR(0.5f, PollLater(index).mProgress, 1e-6);
    mDownloader->ResumeAll();
    EXPECT_FALSE(mDownloader->IsAllPaused());
    EXPECT_NEAR(0.75f, PollLater(index).mProgress, 1e-6);
}

TEST_F(ResourceDownloaderProgressTest, UnknownIndexesAnswerTheEmptyRecord)
{
    // Filled with other values so that the checks prove the failed call overwrites the record. Its
    // empty form has state 1, not 0.
    DownloadTaskState state = { 9, L"x", 9, 9, 9.0f };
    EXPECT_FALSE(mDownloader->GetDownloadTaskState(0, &state, 1));
    EXPECT_EQ(0u, state.mID);
    EXPECT_STREQ(L"", state.mName);
    EXPECT_EQ(1u, state.mState);
    EXPECT_EQ((_dword) -1, mDownloader->GetDownloadTaskIndex(5));
    EXPECT_FALSE(mDownloader->ReleaseDownloadTask(5));
    // An idle task reports as downloading and is not worked on.
    const _dword id = mDownloader->CreateDownloadTask(L"idle", 0, 0);
    // A started task without files would be complete at 1.0 on this poll, so 0.0 shows that the
    // idle one was left alone.
    const DownloadTaskState idle = PollLater(mDownloader->GetDownloadTaskIndex(id));
    EXPECT_EQ(1u, idle.mState);
    EXPECT_EQ(0.0f, idle.mProgress);
}

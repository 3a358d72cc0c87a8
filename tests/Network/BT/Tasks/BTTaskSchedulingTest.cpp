// Download scheduling without the network: the chunk partition of a task as
// links are asked and pieces arrive, refused pieces, the endgame, the re-ask
// schedule and the chunk time-out, and the task manager's active set and its
// choice of chunks, against a recording stand-in for the session.
#include "tests/Network/BT/Support/RecordingTaskHost.h"

#include "Source/Common/System/Clock.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Tessik;

namespace
{

typedef std::vector<std::pair<_dword, _dword>> Partition;  // {offset, request time}

const _dword T = 0x12345;  // a request time of the tests
const _dword _DONE = BTChunk::_RECEIVED;

std::wstring Name(const wchar_t* stem, _dword n)
{
    return stem + std::to_wstring(n);
}

Partition PartitionOf(const BTTask& task)
{
    Partition partition;
    for (_dword i = 0; i < task.mChunks.Number(); i++)
        partition.push_back({ task.mChunks[i].mOffset, task.mChunks[i].mRequestTime });
    return partition;
}

class BTSchedulingTest : public ::testing::Test
{
protected:
    BTTest::RecordingTaskHost mHost;
    BTTaskManager mManager{ mHost };

    // An active download of size with the links as sharers.
    BTTask& Download(_dword size, std::initializer_list<_dword> sharers, _dword mode = BTTask::_MODE_NORMAL)
    {
        BTTask* task = mManager.CreateTask(BTTask::_TYPE_DOWNLOAD, mode, L"product", Name(L"file", mManager.GetTaskNumber()).c_str(), size, nullptr);
        mManager.StartTask(*task);
        for (_dword connection : sharers)
        {
            if (mHost.mLinks.count(connection) == 0)
                mHost.AddLink(connection);
            task->AddSharer(connection, _false, _false);
        }
        return *task;
    }

    // Pieces of up to 1024 bytes from offset on, as the session hands them
    // over (each settles what it answers of the link's requests first); the
    // bytes accepted.
    _dword Deliver(BTTask& task, _dword connection, _dword offset, _dword bytes)
    {
        _dword accepted = 0;
        std::vector<_byte> piece(1024, 0x5A);
        for (_dword done = 0; done < bytes; done += 1024)
        {
            const _dword length = bytes - done < 1024 ? bytes - done : 1024;
            mHost.mLinks[connection]->SettlePiece(task.mID, offset + done, length, Clock::GetTickCount());
            if (mManager.OnChunkData(task, connection, piece.data(), offset + done, length))
                accepted += length;
        }
        return accepted;
    }
};

// The partition of a 0x90000-byte file on one link: the first call asks for
// 256 KiB and stops; 0x10000 bytes later the received front is a done chunk
// of its own, and the next call asks for the following 256 KiB.
TEST_F(BTSchedulingTest, APartitionSplitsOnRequestAndOnPartialData)
{
    BTTask& task = Download(0x90000, { 1 });
    mManager.RequestChunks(1);
    ASSERT_EQ(1u, mHost.mChunkRequests.size());
    EXPECT_EQ(0u, mHost.mChunkRequests[0].mOffset);
    EXPECT_EQ(0x40000u, mHost.mChunkRequests[0].mLength);
    EXPECT_EQ(0x40000u, mHost.mLinks[1]->mRequestedBytes);
    const _dword t = task.mChunks[0].mRequestTime;
    EXPECT_EQ((Partition{ { 0, t }, { 0x40000, 0 }, { 0x90000, _DONE } }), PartitionOf(task));

    EXPECT_EQ(0x10000u, Deliver(task, 1, 0, 0x10000));
    const _dword t2 = task.mChunks[1].mRequestTime;
    EXPECT_EQ((Partition{ { 0, _DONE }, { 0x10000, t2 }, { 0x40000, 0 }, { 0x90000, _DONE } }), PartitionOf(task));
    EXPECT_EQ(0x10000u, task.mReceived);

    mManager.RequestChunks(1);
    ASSERT_EQ(2u, mHost.mChunkRequests.size());
    EXPECT_EQ(0x40000u, mHost.mChunkRequests[1].mOffset);
    EXPECT_EQ(0x40000u, mHost.mChunkRequests[1].mLength);
}

// A whole file arrives from two links and the partition collapses into one
// done chunk; the task reports completion once, with every byte counted.
TEST_F(BTSchedulingTest, AFileFromTwoLinksCollapsesIntoOneDoneChunk)
{
    BTTask& task = Download(0x90000, { 1, 2 });
    for (size_t served = 0, round = 0; round < 4; round++)
    {
        mManager.RequestChunks(1);
        mManager.RequestChunks(2);
        for (; served < mHost.mChunkRequests.size(); served++)
        {
            const BTTest::RecordingTaskHost::ChunkRequest request = mHost.mChunkRequests[served];
            EXPECT_EQ(request.mLength, Deliver(task, request.mConnection, request.mOffset, request.mLength));
        }
    }
    EXPECT_EQ(3u, mHost.mChunkRequests.size());
    EXPECT_EQ((Partition{ { 0, _DONE } }), PartitionOf(task));
    EXPECT_EQ(0x90000u, task.mReceived);
    EXPECT_TRUE(task.Finished());
    EXPECT_EQ(std::vector<_dword>{ task.mID }, mHost.mCompleted);
    std::set<std::pair<_dword, _word>> contributors;
    for (_dword i = 0; i < task.mContributors.Number(); i++)
        contributors.insert({ task.mContributors[i].mIP, task.mContributors[i].mPort });
    EXPECT_EQ(2u, contributors.size());
}

// Pieces that start no waiting chunk, or come from a link nobody asked for
// that chunk, are refused and change nothing.
TEST_F(BTSchedulingTest, PiecesThatNoRequestAwaitsAreRefused)
{
    BTTask& task = Download(0x90000, { 1, 2 });
    mManager.RequestChunks(1);
    ASSERT_EQ(0x400u, Deliver(task, 1, 0, 0x400));
    const Partition before = PartitionOf(task);
    struct Case
    {
        const char* mName;
        _dword mConnection, mOffset;
    } cases[] = {
        { "inside a chunk", 1, 0x200 },
        { "a done chunk", 1, 0 },
        { "a link not asked for it", 2, 0x400 },
        { "a free chunk nobody was asked for", 1, 0x40000 },
        { "past the end", 1, 0x90000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        EXPECT_EQ(0u, Deliver(task, c.mConnection, c.mOffset, 0x400));
        EXPECT_EQ(0x400u, task.mReceived);
        EXPECT_EQ(before, PartitionOf(task));
    }
    EXPECT_EQ(1u, task.mContributors.Number());
}

// A requested chunk may be asked of another link once it waited long
// enough, never of a link already asked, and not once 16 links were asked.
TEST(BTChunkEndgame, AChunkIsAskedAgainOnlyAfterItsDelay)
{
    struct Case
    {
        const char* mName;
        _dword mMode;
        _bool mLAN;
        _dword mWaited;
        _dword mConnection;
        _dword mRequesters;
        _bool mCandidate;
    } cases[] = {
        { "3999 ms", BTTask::_MODE_NORMAL, _false, 3999, 9, 1, _false },
        { "4000 ms", BTTask::_MODE_NORMAL, _false, 4000, 9, 1, _false },
        { "4001 ms", BTTask::_MODE_NORMAL, _false, 4001, 9, 1, _true },
        { "background 4001 ms", BTTask::_MODE_BACKGROUND, _false, 4001, 9, 1, _false },
        { "background 8001 ms", BTTask::_MODE_BACKGROUND, _false, 8001, 9, 1, _true },
        { "LAN 1001 ms", BTTask::_MODE_NORMAL, _true, 1001, 9, 1, _true },
        { "LAN 999 ms", BTTask::_MODE_NORMAL, _true, 999, 9, 1, _false },
        { "a link already asked", BTTask::_MODE_NORMAL, _false, 9000, 1, 1, _false },
        { "15 requesters", BTTask::_MODE_NORMAL, _false, 9000, 99, 15, _true },
        { "16 requesters", BTTask::_MODE_NORMAL, _false, 9000, 99, 16, _false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTTask task(BTTask::_TYPE_DOWNLOAD, c.mMode, L"p", L"f", 0x40000, nullptr);
        task.ResetChunks();
        _dword offset = 0;
        for (_dword r = 1; r <= c.mRequesters; r++)
            ASSERT_EQ(0x40000u, task.ReserveChunk(r, 0, T, offset));
        BTEndgame endgame = { nullptr, 0, 16 };
        _dword index = 0;
        EXPECT_FALSE(task.PickChunk(c.mConnection, c.mLAN, T + c.mWaited, index, endgame));
        EXPECT_EQ(c.mCandidate, endgame.mTask == &task);
        if (c.mCandidate)
        {
            EXPECT_EQ(c.mRequesters, endgame.mMinRequesters);
        }
    }
}

// With every chunk asked of another link, a link gets the endgame chunk, and
// its piece is taken only from where the chunk stands now.
TEST_F(BTSchedulingTest, TheEndgameAsksASecondLinkForAWaitingChunk)
{
    BTTask& task = Download(0x20000, { 1, 2 });
    mManager.RequestChunks(1);
    mManager.RequestChunks(2);
    EXPECT_EQ(1u, mHost.mChunkRequests.size());
    task.mChunks[0].mRequestTime -= 5000;
    mManager.RequestChunks(2);
    ASSERT_EQ(2u, mHost.mChunkRequests.size());
    EXPECT_EQ(2u, mHost.mChunkRequests[1].mConnection);
    EXPECT_EQ(0u, mHost.mChunkRequests[1].mOffset);
    EXPECT_EQ(0x20000u, mHost.mChunkRequests[1].mLength);
    EXPECT_EQ(0x400u, Deliver(task, 1, 0, 0x400));
    EXPECT_EQ(0u, Deliver(task, 2, 0, 0x400));
    EXPECT_EQ(0x1FC00u, Deliver(task, 2, 0x400, 0x1FC00));
    EXPECT_TRUE(task.Finished());
}

// The tracker is asked again every 5 s, every 60 s with more than 4 sharers
// and every 300 s with more than 8; only such a check frees chunks silent for
// 30 s.
TEST(BTTaskSecondTick, TheReAskPeriodGrowsWithTheSharers)
{
    struct Case
    {
        _dword mSharers;
        _dword mPeriod;
    } cases[] = { { 0, 5000 }, { 4, 5000 }, { 5, 60000 }, { 8, 60000 }, { 9, 300000 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSharers);
        BTTask task(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"p", L"f", 0x100000, nullptr);
        task.ResetChunks();
        task.mLastTrackerTime = T;
        for (_dword s = 1; s <= c.mSharers; s++)
            task.AddSharer(s, _false, _false);
        EXPECT_FALSE(task.OnSecondTick(T + c.mPeriod - 1));
        EXPECT_TRUE(task.OnSecondTick(T + c.mPeriod));
        EXPECT_EQ(T + c.mPeriod, task.mLastTrackerTime);
    }
}

TEST(BTTaskSecondTick, AChunkSilentFor30SecondsIsFreeAgainAtTheNextCheck)
{
    BTTask task(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"p", L"f", 0x100000, nullptr);
    task.ResetChunks();
    task.mLastTrackerTime = T;
    _dword offset = 0;
    task.ReserveChunk(1, 0, T, offset);
    EXPECT_TRUE(task.OnSecondTick(T + 29999));
    EXPECT_TRUE(task.mChunks[0].IsRequested());
    EXPECT_TRUE(task.OnSecondTick(T + 35000));
    EXPECT_EQ(0u, task.mChunks[0].mRequestTime);
    EXPECT_EQ(0u, task.mChunks[0].mRequesters.Number());
}

// The session's one-second step reads its time when its update begins, and
// the update's earlier work (a stored file, and the task started in its
// place) may ask for chunks after the clock moved on. A chunk or a tracker
// request stamped after the step's time was just made: the step frees no
// such chunk, so the piece that answers it is taken and the link owes
// nothing.
TEST_F(BTSchedulingTest, AStepWhoseTimeWasReadBeforeARequestKeepsItsChunk)
{
    struct Case
    {
        const char* mName;
        _dword mTrackerAskedAfter;  // ms after the step's time; 0: long before it
    } cases[] = {
        { "the tracker was asked with the chunk", 3 },
        { "the task's re-ask is due", 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTTask& task = Download(0x4000, { 1 });
        const _dword step = Clock::GetTickCount();
        Clock::AdvanceTestClock(3);
        task.mLastTrackerTime = c.mTrackerAskedAfter != 0 ? step + c.mTrackerAskedAfter : step - BTTask::_TRACKER_INTERVAL;
        mManager.RequestChunks(1);
        ASSERT_TRUE(task.mChunks[0].IsRequested());
        _dword normal = 0, background = 0;
        mManager.OnSecondTick(step, normal, background);
        EXPECT_TRUE(task.mChunks[0].IsRequested()) << "the chunk asked after the step's time was freed";
        EXPECT_EQ(0x4000u, Deliver(task, 1, 0, 0x4000));
        EXPECT_TRUE(task.Finished());
        EXPECT_EQ(0u, mHost.mLinks[1]->mRequestedBytes);
    }
}

// A download whose sources send nothing for a minute is named in the trace
// once; a byte that comes starts the wait again, and a download without
// sources, or a paused one, is not named.
TEST_F(BTSchedulingTest, ADownloadWithSourcesAndNoDataForAMinuteIsNamedOnce)
{
    struct Case
    {
        const char* mName;
        bool mSourced, mPaused, mByteAfter30s;
        size_t mNamed;
    } cases[] = {
        { "quiet with a source", true, false, false, 1 },
        { "a byte after 30 s", true, false, true, 0 },
        { "no source", false, false, false, 0 },
        { "paused", true, true, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        DebugOutputCapture log;
        BTTask& task = Download(0x4000, {});
        if (c.mSourced)
            task.AddSharer(1, _false, _false);
        if (c.mPaused)
            mManager.PauseTask(task.mID);
        _dword normal = 0, background = 0;
        for (_dword second = 0; second <= 80; second++)
        {
            if (second == 30 && c.mByteAfter30s)
                task.AddReceived(1);
            mManager.OnSecondTick(Clock::GetTickCount(), normal, background);
            Clock::AdvanceTestClock(1000);
        }
        const std::wstring line = L"[BT] Download " + std::wstring(task.mRealName.Text()) +
                                  L" stalled: 1 sources, 0 of 16384 bytes, no data for 60 s\r\n";
        EXPECT_EQ(c.mNamed, CountPartOf(log, L" stalled: "));
        EXPECT_EQ(c.mNamed, CountOf(log, line));
        mManager.FinishTask(task);
    }
}

// At most max(20, 2 x outgoing links) + 1 tasks run.
TEST_F(BTSchedulingTest, TheActiveSetFollowsTheOutgoingLinks)
{
    struct Case
    {
        _dword mOutgoing, mActive;
    } cases[] = { { 3, 21 }, { 10, 21 }, { 15, 31 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mOutgoing);
        BTTest::RecordingTaskHost host;
        BTTaskManager manager(host);
        host.mOutgoing = c.mOutgoing;
        for (int i = 0; i < 40; i++)
            manager.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"p", Name(L"f", i).c_str(), 100,
                               nullptr);
        manager.FillActiveTasks();
        EXPECT_EQ(c.mActive, manager.GetActiveNumber());
        EXPECT_EQ(100u * c.mActive, manager.GetActiveBytes());
        for (int i = 0; i < 40; i++)
            manager.TryStartTask(*manager.GetTask(manager.FindTask(L"p", Name(L"f", i).c_str())));
        EXPECT_EQ(c.mActive, manager.GetActiveNumber());
    }
}

// Files that together pass the active bytes do not run side by side; the
// first one finished lets the next one in.
TEST_F(BTSchedulingTest, TheActiveBytesAreCapped)
{
    BTTask& first = Download(0x18000000, {});
    BTTask& second = Download(0x18000000, {});
    EXPECT_TRUE(mManager.IsActive(first));
    EXPECT_FALSE(mManager.IsActive(second));
    mManager.FinishTask(first);
    EXPECT_TRUE(mManager.IsActive(second));
    EXPECT_EQ(0x18000000u, mManager.GetActiveBytes());
}

// A task whose stream could not be made leaves the active set with a fresh
// partition and comes back a minute later.
TEST_F(BTSchedulingTest, AHeldBackTaskStartsAgainAfterAMinute)
{
    BTTask& task = Download(0x90000, { 1 });
    mManager.RequestChunks(1);
    mManager.HoldBack(task);
    EXPECT_FALSE(mManager.IsActive(task));
    EXPECT_EQ(0u, mManager.GetActiveBytes());
    EXPECT_EQ((Partition{ { 0, 0 }, { 0x90000, _DONE } }), PartitionOf(task));
    _dword normal = 0, background = 0;
    mManager.OnSecondTick(task.mHeldUntil - 1, normal, background);
    EXPECT_FALSE(mManager.IsActive(task));
    mManager.OnSecondTick(task.mHeldUntil, normal, background);
    EXPECT_TRUE(mManager.IsActive(task));
    EXPECT_EQ(0x90000u, mManager.GetActiveBytes());
}

// A paused task is asked for nothing; a link's chunks go first to a normal
// task that nobody was asked for yet.
TEST_F(BTSchedulingTest, PausedTasksWaitAndAnUntouchedNormalTaskGoesFirst)
{
    BTTask& paused = Download(0x1000, { 1 });
    BTTask& background = Download(0x1000, { 1 }, BTTask::_MODE_BACKGROUND);
    BTTask& normal = Download(0x1000, { 1 });
    paused.mPauseCount = 1;
    mManager.RequestChunks(1);
    ASSERT_EQ(2u, mHost.mChunkRequests.size());
    EXPECT_EQ(normal.mID, mHost.mChunkRequests[0].mTask);
    EXPECT_EQ(background.mID, mHost.mChunkRequests[1].mTask);
    EXPECT_EQ(0u, paused.mRequestedPeers.Number());
}

// A lost link leaves the sharers and its chunks; a task left without
// sharers asks the tracker (value 1). Peers serving an active task are
// wanted.
TEST_F(BTSchedulingTest, ALostLinkLeavesItsTasks)
{
    BTTask& task = Download(0x90000, { 1 });
    mHost.mTrackerRequests.clear();
    mManager.RequestChunks(1);
    Array<_dword> links;
    links.Append(1);
    EXPECT_TRUE(mManager.IsWantedPeer(links));
    mManager.OnPeerLost(1);
    EXPECT_FALSE(mManager.IsWantedPeer(links));
    EXPECT_EQ(0u, task.mSharers.Number());
    EXPECT_EQ(0u, task.mChunks[0].mRequestTime);
    ASSERT_EQ(1u, mHost.mTrackerRequests.size());
    EXPECT_EQ(1u, mHost.mTrackerRequests[0].second);
}

}

namespace
{

// A measured slow link is asked for small chunks, so that it holds little of
// the file; a link not measured yet gets the full 256 KiB.
TEST_F(BTSchedulingTest, ASlowLinkIsAskedForSmallChunks)
{
    Download(0x100000, { 1, 2 });
    for (_dword step = 0; step <= 20; step++)
        mHost.mLinks[2]->mRate.OnAccepted(1000, T + step * 10, _true);
    mManager.RequestChunks(1);
    mManager.RequestChunks(2);
    ASSERT_EQ(2u, mHost.mChunkRequests.size());
    EXPECT_EQ(0x40000u, mHost.mChunkRequests[0].mLength);
    EXPECT_EQ(25000u, mHost.mChunkRequests[1].mLength);
    EXPECT_EQ(25000u, mHost.mLinks[2]->mRequestedBytes);
}

// Two sources on the engine clock, each serving its requests in order at its
// own rate: every 10 ms a link sends what its rate allows, in pieces of up to
// 1024 bytes from each request's offset (as uploads cut them), and is given
// more requests as the session gives them.
class BTTwoSpeedTest : public BTSchedulingTest
{
protected:
    struct Source
    {
        _dword mConnection;
        _dword mBytesPerStep;
        size_t mServed;  // requests of mHost.mChunkRequests taken so far
        std::vector<BTTest::RecordingTaskHost::ChunkRequest> mQueue;
    };

    // Runs until the file is in or the time is up; the milliseconds taken.
    _dword Run(BTTask& task, std::vector<Source>& sources, _dword limit)
    {
        const _dword start = Clock::GetTickCount();
        for (Source& source : sources)
            mManager.RequestChunks(source.mConnection);
        while (!task.Finished() && Clock::GetTickCount() - start < limit)
        {
            Clock::AdvanceTestClock(10);
            for (Source& source : sources)
                Serve(task, source);
        }
        return Clock::GetTickCount() - start;
    }

    void Serve(BTTask& task, Source& source)
    {
        for (_dword budget = source.mBytesPerStep; budget > 0;)
        {
            Take(source);
            if (source.mQueue.empty())
                return;
            BTTest::RecordingTaskHost::ChunkRequest& request = source.mQueue.front();
            const _dword piece = std::min<_dword>({ request.mLength, 1024u, budget });
            const _dword accepted = Deliver(task, source.mConnection, request.mOffset, piece);
            mRefused += piece - accepted;
            request.mOffset += piece;
            request.mLength -= piece;
            budget -= piece;
            if (request.mLength == 0)
                source.mQueue.erase(source.mQueue.begin());
            if (mHost.mLinks[source.mConnection]->mRequestedBytes <= 0x30000)
                mManager.RequestChunks(source.mConnection);
        }
    }

    void Take(Source& source)
    {
        for (; source.mServed < mHost.mChunkRequests.size(); source.mServed++)
            if (mHost.mChunkRequests[source.mServed].mConnection == source.mConnection)
                source.mQueue.push_back(mHost.mChunkRequests[source.mServed]);
    }

    _bool AnyBytesAskedTwice() const
    {
        const std::vector<BTTest::RecordingTaskHost::ChunkRequest>& asked = mHost.mChunkRequests;
        for (size_t i = 0; i < asked.size(); i++)
            for (size_t j = 0; j < i; j++)
                if (asked[i].mOffset < asked[j].mOffset + asked[j].mLength &&
                    asked[j].mOffset < asked[i].mOffset + asked[i].mLength)
                    return _true;
        return _false;
    }

    _dword mRefused = 0;
};

// A fast link (5 MB/s) and a slow one (100 KB/s) share a file of 2 MiB. The
// slow link's first chunk would keep the file waiting for seconds: once the
// fast link has nothing else to ask, it asks for that chunk again and the
// file is in long before the endgame delay. The slow link's late pieces are
// refused and the file counts every byte once. Two links of one speed never
// ask for a chunk twice.
TEST_F(BTTwoSpeedTest, ASlowLinkNeverHoldsTheLastChunkForLong)
{
    struct Case
    {
        const char* mName;
        _dword mSlowBytesPerStep;
        _dword mLongest;
        _bool mRepeats;
    } cases[] = {
        { "fast and slow", 1024, 1000, _true },
        { "both fast", 51200, 1000, _false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mHost.mLinks.clear();
        mHost.mChunkRequests.clear();
        mRefused = 0;
        BTTask& task = Download(0x200000, { 1, 2 });
        std::vector<Source> sources = { { 1, 51200, 0, {} }, { 2, c.mSlowBytesPerStep, 0, {} } };
        EXPECT_LT(Run(task, sources, 10000), c.mLongest);
        ASSERT_TRUE(task.Finished());
        EXPECT_EQ(c.mRepeats, AnyBytesAskedTwice());
        for (Source& source : sources)
            Serve(task, source);
        EXPECT_EQ(0x200000u, task.mReceived);
        EXPECT_EQ(c.mRepeats, mRefused > 0);
        mManager.FinishTask(task);
    }
}

}

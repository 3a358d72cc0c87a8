// A client downloads one file from several peers at once: the connection
// manager dials the peers it knows (seeders over TCP and over reliable UDP,
// another client over reliable UDP), asks each whether it holds the file,
// and spreads the chunk requests over the links; the file's bytes reach the
// task's stream. A peer that sends pieces it was not asked for changes
// nothing.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Network/BT/Messages/BTMessageParser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;
using BTTest::ServingPeer;

namespace
{

class BTDownloadTest : public BTTest::BTPeerClientFixture
{
protected:
    // A task of the served file started while a seeder's link is up (the
    // seeder never answers whether it holds the file); it counts the seeder
    // as a sharer at once.
    BTTask* StartTaskBesideASeeder()
    {
        ServingPeer& seeder = AddSeeder(41, Address::_TYPE_UDP);
        seeder.mAnswersChecks = false;
        BTTask* task = nullptr;
        {
            ScopedLock lock(Lock());
            const MD5Code hash = FileHash(L"vkgamemain\\data\\file.bin");
            task = mClient->GetTaskManager().CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product",
                                                        L"vkgamemain\\data\\file.bin", (_dword) mFile.size(), &hash);
        }
        EXPECT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == 1; }));
        ScopedLock lock(Lock());
        mClient->GetTaskManager().StartTask(*task);
        EXPECT_EQ(1u, task->mSharers.Number());
        return task;
    }
};

TEST_F(BTDownloadTest, AFileArrivesFromSeveralPeersAtOnceOverTCPAndUDP)
{
    std::vector<ServingPeer*> peers = { &AddSeeder(41, Address::_TYPE_TCP), &AddSeeder(42, Address::_TYPE_UDP),
                                        &AddClientPeer(43) };
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    const auto served = [&] {
        _dword bytes = 0;
        for (const ServingPeer* peer : peers)
            bytes += peer->mServed;
        return bytes;
    };
    // Every piece the peers sent was asked of them and counts as received,
    // the copies still on their way after the file was complete as well.
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetStatistics()->mDataDown == served(); }))
        << mClient->GetStatistics()->mDataDown << " of " << served();
    ScopedLock lock(Lock());
    for (ServingPeer* peer : peers)
        EXPECT_GT(peer->mRequests, 0u) << "peer " << peer->mSession->GetSessionID();
    EXPECT_EQ(3u, mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT));
    // A chunk that a slow link holds may be asked again of a faster one: the
    // bytes beyond the file's size came twice, and only those may be refused
    // (none at all when no chunk was asked again).
    ASSERT_GE(served(), mFile.size());
    EXPECT_LE(mClient->GetDelivery().GetRefusedBytes(), served() - mFile.size());
    const BTTask* task = mClient->GetTaskManager().GetTask(id);
    EXPECT_EQ(3u, task->mContributors.Number());
}

// The liar's pieces start chunks that other links were asked for: each is
// refused, and the file holds the honest bytes.
TEST_F(BTDownloadTest, PiecesNobodyAskedAPeerForAreRefused)
{
    AddSeeder(41, Address::_TYPE_UDP);
    AddClientPeer(42);
    ServingPeer& liar = AddClientPeer(43, true);
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_GT(liar.mRequests, 0u);
    EXPECT_GT(mClient->GetDelivery().GetRefusedBytes(), 0u);
}

}

namespace
{

// The tracker names the size that the peers send: a task that starts while a
// seeder's link is up asks the tracker as well, until its data begins.
TEST_F(BTDownloadTest, ATaskNotBegunAsksTheTrackerBesideItsSeeder)
{
    Address trackerAddress = {};
    BTSession* tracker = CreateTracker(60, trackerAddress);
    ConnectToTracker(*mClient, *tracker, trackerAddress);
    StartTaskBesideASeeder();
    EXPECT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_DOWNLOAD_FILE).size() == 1; }));
}

// A tracker link that comes back hears again of a download that has data and
// a peer link: the link may belong to a source that went away with the old
// tracker link and has not timed out yet, and only the tracker names the
// sources there are now.
TEST_F(BTDownloadTest, ADownloadWithDataAsksTheTrackerAgainWhenItsLinkComesBack)
{
    Address trackerAddress = {};
    BTSession* tracker = CreateTracker(60, trackerAddress);
    ConnectToTracker(*mClient, *tracker, trackerAddress);
    mClient->SetMaxDownloadSpeed(10240);
    BTTask* task = StartTaskBesideASeeder();
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return task->mReceived > 0; }));
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_DOWNLOAD_FILE).size() == 1; }));
    {
        ScopedLock lock(Lock());
        ASSERT_FALSE(task->Finished()) << "the budget holds most of the file back";
        tracker->Close(Log().mTrackerConnection, _true);
    }
    ASSERT_TRUE(Wait(*mClient, [&] { return !mClient->IsTrackerConnected(); }));
    ConnectToTracker(*mClient, *tracker, trackerAddress);
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().Received(BTMessage::_ID_DOWNLOAD_FILE).size() == 2; }));
    ScopedLock lock(Lock());
    const BTTest::Bytes again = Log().Received(BTMessage::_ID_DOWNLOAD_FILE)[1];
    BTMessageParser::WithText<BTDownloadFileMessage> message;
    ASSERT_TRUE(BTMessageParser::ParseDownloadFile(again.data(), (_dword) again.size(), message));
    EXPECT_EQ(task->mID, message.mFixed.mTaskID);
    EXPECT_EQ(2u, message.mFixed.mKind);
    EXPECT_EQ(1u, mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT)) << "the seeder's link is still up";
}

// A seeder holds every file: a task that starts while a seeder's link is up
// makes it a sharer at once, though the seeder never answers the question.
TEST_F(BTDownloadTest, ASeederServesWithoutBeingAsked)
{
    BTTask* task = StartTaskBesideASeeder();
    ASSERT_TRUE(WaitForFile(task->mID));
    EXPECT_TRUE(StreamBytes(task->mID) == mFile);
}

// The seeder is asked for chunks as the task starts: its data arrives while
// the clock stands still, before any one-second step could ask.
TEST_F(BTDownloadTest, ASeederIsAskedForChunksTheMomentATaskStarts)
{
    BTTask* task = StartTaskBesideASeeder();
    EXPECT_TRUE(Wait(*mClient, [&] { return task->mReceived > 0; }));
}

}

namespace
{

// One seeder over TCP serves faster than the client's download budget, so
// pieces wait; the budget is lifted while some still wait and more may be on
// their way. The rest of the file then comes at once: no piece is refused,
// and no chunk waits for its time-out.
TEST_F(BTDownloadTest, AFileWhoseBudgetIsLiftedWhilePiecesWaitComesWhole)
{
    const _dword _BUDGET = 51200;
    AddSeeder(41, Address::_TYPE_TCP);
    mClient->SetMaxDownloadSpeed(_BUDGET);
    const _dword id = StartDownload();
    for (_dword second = 0; second < 4; second++)
    {
        SCOPED_TRACE(second);
        StartFreshSecond(*mClient);
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetStatistics()->mDownSamples[0] >= _BUDGET; }));
    }
    _dword lifted = 0;
    {
        ScopedLock lock(Lock());
        mClient->SetMaxDownloadSpeed(-1);
        lifted = Clock::GetTickCount();
    }
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_LT(Clock::GetTickCount() - lifted, (_dword) BTTask::_CHUNK_TIMEOUT);
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mClient->GetDelivery().GetRefusedBytes());
    EXPECT_EQ(mFile.size(), mClient->GetStatistics()->mDataDown);
}

}

// A client downloads one file from several peers at once: the connection
// manager dials the peers it knows (seeders over TCP and over reliable UDP,
// another client over reliable UDP), asks each whether it holds the file,
// and spreads the chunk requests over the links; the file's bytes reach the
// task's stream. A peer that sends pieces it was not asked for changes
// nothing.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Network/BT/Messages/BTMessageParser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Tessik;
using BTTest::ServingPeer;

namespace
{

class BTDownloadTest : public BTTest::BTPeerClientFixture
{
protected:
    // A task of the served file started while a seeder's link of type is
    // up (the seeder never answers whether it holds the file); it counts the
    // seeder as a sharer at once.
    BTTask* StartTaskBesideASeeder(_word type = Address::_TYPE_UDP)
    {
        ServingPeer& seeder = AddSeeder(41, type);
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

// The peers answer only once each of them was asked, so however fast one
// link is and however late the others come up, the file cannot come from
// one alone. It is three chunks of the most a link not measured yet is
// asked for at once: each link is asked for a part of its own, and each
// part comes from the link it was asked of.
TEST_F(BTDownloadTest, AFileArrivesFromSeveralPeersAtOnceOverTCPAndUDP)
{
    SetFileSize(3 * BTTask::_MAX_CHUNK);
    BTTest::HoldAnswersUntilEachIsAsked();
    std::vector<ServingPeer*> peers = { &AddSeeder(41, Address::_TYPE_TCP), &AddSeeder(42, Address::_TYPE_UDP),
                                        &AddClientPeer(43) };
    const auto asked = [&] {
        ScopedLock lock(Lock());
        std::string counts;
        for (const ServingPeer* peer : peers)
            counts += " " + std::to_string(peer->mAsked.size());
        return counts;
    };
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id)) << "chunk requests of each peer:" << asked();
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
    std::set<_dword> firsts;
    for (ServingPeer* peer : peers)
    {
        ASSERT_FALSE(peer->mAsked.empty()) << "peer " << peer->mSession->GetSessionID();
        firsts.insert(peer->mAsked[0]);
    }
    EXPECT_EQ((std::set<_dword>{ 0, BTTask::_MAX_CHUNK, 2 * BTTask::_MAX_CHUNK }), firsts);
    EXPECT_EQ(3u, mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT));
    // A chunk that a slow link holds may be asked again of a faster one: the
    // bytes beyond the file's size came twice, and only those may be refused
    // (none at all when no chunk was asked again).
    ASSERT_GE(served(), mFile.size());
    EXPECT_LE(mClient->GetDelivery().GetRefusedBytes(), served() - mFile.size());
    const BTTask* task = mClient->GetTaskManager().GetTask(id);
    EXPECT_EQ(3u, task->mContributors.Number());
}

// Each link is asked for a chunk of its own before any peer answers; the
// liar's piece at the start of a chunk it was not asked for is refused, and
// the file holds the honest bytes.
TEST_F(BTDownloadTest, PiecesNobodyAskedAPeerForAreRefused)
{
    SetFileSize(3 * BTTask::_MAX_CHUNK);
    BTTest::HoldAnswersUntilEachIsAsked();
    AddSeeder(41, Address::_TYPE_UDP);
    AddClientPeer(42);
    ServingPeer& liar = AddClientPeer(43, true);
    const _dword id = StartDownload();
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_FALSE(liar.mAsked.empty());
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

// The clock stands still once the task starts, so the client runs no update:
// the check and the store that the I/O thread finished are taken when the
// next messages reach the client, and the stored file is done (its place
// among the active tasks free) without waiting for an update.
TEST_F(BTDownloadTest, AStoredFileIsDoneWithTheTrafficThatFollowsWithoutAnUpdate)
{
    BTTask* task = StartTaskBesideASeeder(Address::_TYPE_TCP);
    ASSERT_TRUE(Wait(*mClient, [&] { return task->Finished(); }));
    BTSession& seeder = *BTSession::Find(*mManager, 41);
    // A message of an id no link kind handles, from the seeder at every look.
    const _byte unnamed[] = { 1, 0, 7, 0 };
    const _dword id = task->mID;
    ASSERT_TRUE(Wait(*mClient, [&] {
        seeder.SendNow(seeder.GetGroupFirstConnection(BTSession::_LINK_PEER_IN), unnamed, sizeof(unnamed));
        const BTTask* found = mClient->GetTaskManager().GetTask(id);
        return found != nullptr && found->mType == BTTask::_TYPE_DONE;
    }));
    EXPECT_TRUE(StreamBytes(id) == mFile);
}

}

namespace
{

// One seeder over TCP serves faster than the client's download budget, so
// pieces wait; the budget is lifted while some still wait and more may be on
// their way. The rest of the file then comes whole: no piece is refused, and
// no chunk waited for its time-out, which would have asked the seeder for
// it again.
TEST_F(BTDownloadTest, AFileWhoseBudgetIsLiftedWhilePiecesWaitComesWhole)
{
    const _dword _BUDGET = 51200;
    const ServingPeer& seeder = AddSeeder(41, Address::_TYPE_TCP);
    mClient->SetMaxDownloadSpeed(_BUDGET);
    const _dword id = StartDownload();
    for (_dword second = 0; second < 4; second++)
    {
        SCOPED_TRACE(second);
        StartFreshSecond(*mClient);
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetStatistics()->mDownSamples[0] >= _BUDGET; }));
    }
    {
        ScopedLock lock(Lock());
        mClient->SetMaxDownloadSpeed(-1);
    }
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mClient->GetDelivery().GetRefusedBytes());
    EXPECT_EQ(mFile.size(), mClient->GetStatistics()->mDataDown);
    EXPECT_EQ(mFile.size(), seeder.mServed) << "a chunk was asked twice";
}

}

// A download whose only source goes away while another peer link stays up.
// With data in and a link up, the download's re-ask goes to its peer links
// alone, and the request stays marked as outstanding: nothing answers it
// while the seeder serves (a seeder is a sharer without being asked). When
// the seeder's link is lost that mark goes with it, so the download asks the
// link that remains at its next re-ask and finishes from the peer that has
// the file by then. A lost link, outgoing or incoming, leaves nothing of
// its own to the next link that takes its connection id.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;
using BTTest::ServingPeer;

namespace
{

// Four pieces a second of a file of sixteen: the seeder goes away in the
// middle of it, after the download's first re-ask (5 s).
const _dword _FILE_SIZE = 0x4000;
const int _BUDGET = 0x1000 / 4;

class BTLostSourceTest : public BTTest::BTPeerClientFixture
{
};

}

TEST_F(BTLostSourceTest, ADownloadAsksTheLinkThatRemainsOnceItsSeederIsLost)
{
    SetFileSize(_FILE_SIZE);
    ServingPeer& seeder = AddSeeder(41, Address::_TYPE_TCP);
    ServingPeer& peer = AddClientPeer(43);
    peer.mHoldsFile = false;
    mClient->SetMaxDownloadSpeed(_BUDGET);
    const _dword id = StartDownload();
    // The seeder serves; the peer was asked when its link came up and again
    // at the re-ask, which went to the links alone.
    ASSERT_TRUE(WaitTicking(*mClient, [&] {
        const BTTask* task = mClient->GetTaskManager().GetTask(id);
        return task->mReceived > 0 && task->mTrackerRequests >= 2 && task->mTrackerRequested != 0 &&
               peer.mChecks >= 2;
    }));
    {
        ScopedLock lock(Lock());
        ASSERT_FALSE(mClient->GetTaskManager().GetTask(id)->Finished()) << "the budget holds most of the file back";
        peer.mHoldsFile = true;
        seeder.mSession->StopHost(BTSession::_LINK_PEER_IN);
    }
    // The pieces the seeder sent and the budget held back go with its link;
    // then the budget is lifted.
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetTaskManager().GetTask(id)->mSharers.Number() == 0; }));
    mClient->SetMaxDownloadSpeed(-1);
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
    ScopedLock lock(Lock());
    EXPECT_FALSE(peer.mAsked.empty()) << "the rest came from the peer";
}

namespace
{

// The direction of the first serving peer's link to the client.
struct LostLink
{
    const char* mName;
    _dword mKind;
};

const LostLink sLostLinks[] = {
    { "OutgoingSeederLink", BTSession::_LINK_PEER_OUT },
    { "IncomingLink", BTSession::_LINK_PEER_IN },
};

// A client that downloads a file of two chunks, each the most a link not
// measured yet is asked for, from a first serving peer, which keeps what it
// is asked until a second one was asked too; the second is no link yet.
class BTLostLinkTest : public BTTest::BTPeerClientFixture, public ::testing::WithParamInterface<LostLink>
{
protected:
    void SetUp() override
    {
        BTPeerClientFixture::SetUp();
        SetFileSize(2 * BTTask::_MAX_CHUNK);
        BTTest::HoldAnswersUntilEachIsAsked();
        // An ordinary peer's login takes incoming links; without a tracker
        // link it sends nothing.
        ScopedLock lock(Lock());
        ASSERT_TRUE(mClient->GetHostAddress(BTSession::_LINK_PEER_IN, mHosted));
        mClient->Login(0, 2, &mHosted);
    }

    // The first peer's link as the case makes it, once the download runs: a
    // seeder's that the connection manager dials, or one that the peer makes
    // to the client's hosted address. Its connection id at the client.
    _dword LinkTheFirstPeer()
    {
        if (GetParam().mKind == BTSession::_LINK_PEER_OUT)
            mFirst = &AddSeeder(41, Address::_TYPE_UDP);
        else
        {
            mFirst = &BTTest::AddServingPeer(*mManager, 41, Address::_TYPE_UDP, mFile, false);
            ScopedLock lock(Lock());
            EXPECT_TRUE(mFirst->mSession->Connect(mHosted, BTSession::_LINK_PEER_OUT, 0, _CLIENT));
        }
        EXPECT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetGroupConnectionNumber(GetParam().mKind) == 1; }));
        ScopedLock lock(Lock());
        return mClient->GetGroupFirstConnection(GetParam().mKind);
    }

    Address mHosted = {};
    ServingPeer* mFirst = nullptr;
};

}

// A link lost while it holds chunk requests leaves nothing to the link that
// gets its connection id next: its chunks go back at once, it is no sharer
// of the download any more, and the new link is asked for the first chunk
// well before the chunk time-out (30 s) would free it. A seeder's link was
// counted by the download's request at its loss and made a sharer again; an
// incoming link stayed a sharer with its chunks.
TEST_P(BTLostLinkTest, TheNextLinkWithALostLinksIdIsAskedForWhatTheLostOneHeld)
{
    ServingPeer& second = BTTest::AddServingPeer(*mManager, 42, Address::_TYPE_TCP, mFile, false);
    const _dword id = StartDownload();
    const _dword lost = LinkTheFirstPeer();
    ASSERT_NE(0u, lost);
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return !mFirst->mAsked.empty(); }));
    _dword lostat = 0;
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(std::vector<_dword>{ 0 }, mFirst->mAsked);
        lostat = Clock::GetTickCount();
        mClient->Close(lost, _true);
        const BTTask* task = mClient->GetTaskManager().GetTask(id);
        EXPECT_EQ(0u, task->mSharers.Number());
        EXPECT_EQ((_dword) BTChunk::_NOT_REQUESTED, task->mChunks[0].mRequestTime);
    }
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetConnectionNumber() == 0; })) << "the lost link is purged";
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mClient->Connect(second.mAddress, BTSession::_LINK_PEER_OUT,
                                     reinterpret_cast<_dword>(new BTPeerLink(second.mAddress)), 42));
        ASSERT_EQ(lost, mClient->GetLastConnectionID());
    }
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return !second.mAsked.empty(); }));
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(0u, second.mAsked[0]) << "the chunk the lost link held";
        EXPECT_LT(Clock::GetTickCount() - lostat, (_dword) BTTask::_CHUNK_TIMEOUT) << "before its time-out";
    }
    ASSERT_TRUE(WaitForFile(id));
    EXPECT_TRUE(StreamBytes(id) == mFile);
}

INSTANTIATE_TEST_SUITE_P(LinkKinds, BTLostLinkTest, ::testing::ValuesIn(sLostLinks),
                         [](const ::testing::TestParamInfo<LostLink>& info) { return std::string(info.param.mName); });

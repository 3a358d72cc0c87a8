// A download whose only source goes away while another peer link stays up.
// With data in and a link up, the download's re-ask goes to its peer links
// alone, and the request stays marked as outstanding: nothing answers it
// while the seeder serves (a seeder is a sharer without being asked). When
// the seeder's link is lost that mark goes with it, so the download asks the
// link that remains at its next re-ask and finishes from the peer that has
// the file by then.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include <gtest/gtest.h>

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

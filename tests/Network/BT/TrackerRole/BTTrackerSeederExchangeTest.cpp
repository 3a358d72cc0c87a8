// A tracker's seeders reach clients only through its peer exchange, which
// answers from the peer base: the seeder that logs in, and the ones the
// owner adds, are in the peer base's seeder list until they leave.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"

using namespace Tessik;

namespace
{

const _dword _TRACKER = 20;
// The seeder's session id is expected back in the exchanged entry, so the same constant serves for
// the login and for the check.
const _dword _SEEDER = 21;

// The tests compare two views of the same seeders: the tracker role's own seeder state and the
// records in the peer base that the exchange is answered from. Both have to change together when a
// seeder comes or goes.
class BTTrackerSeederExchangeTest : public BTTest::BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mTracker = CreateSession(_TRACKER);
        ASSERT_TRUE(mTracker->HostTrackerAt(0, NetworkTest::Loopback(Address::_TYPE_TCP)));
        ASSERT_TRUE(mTracker->GetHostAddress(BTSession::_LINK_TRACKER_CLIENT, mAddress));
        ScopedLock lock(Lock());
        mTracker->GetTrackerRole().GetAdmission().AllowLoopback(1);
    }

    // The seeders the tracker's peer exchange hands out.
    std::vector<PeerEntry> ExchangeSeeders()
    {
        // The entries are copied out of the live record array, so the result stays valid after
        // later changes. Callers hold Lock() while the copy is made.
        std::vector<PeerEntry> entries;
        const Array<BTPeerRecord>& seeders = mTracker->GetPeers().GetBase().GetSeederRecords();
        for (_dword i = 0; i < seeders.Number(); i++)
            entries.push_back(seeders[i].mEntry);
        return entries;
    }

    BTSession* mTracker = nullptr;
    Address mAddress = {};
};

}

TEST_F(BTTrackerSeederExchangeTest, TheLoggedInSeederIsExchangedUntilItsLinkEnds)
{
    BTSession* seeder = CreateSession(_SEEDER);
    ASSERT_TRUE(seeder->ConnectTracker(&mAddress, _TRACKER));
    ASSERT_TRUE(Wait(*seeder, [&] { return seeder->IsTrackerConnected(); }));
    const Address announced = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
    ASSERT_TRUE(seeder->Login(0, 1, &announced));
    ASSERT_TRUE(WaitTicking(*seeder, [&] { return mTracker->GetTrackerRole().GetSeederConnection() != 0; }));
    {
        ScopedLock lock(Lock());
        const std::vector<PeerEntry> seeders = ExchangeSeeders();
        ASSERT_EQ(1u, seeders.size());
        // The login announces port 0 on loopback and the link comes from loopback, so observed
        // address plus announced port equals the announced address.
        EXPECT_EQ(announced, seeders[0].mPublic) << "the address the tracker's own peer lists name";
        EXPECT_EQ(_SEEDER, seeders[0].mRemoteSession) << "a client dials the seeder's session";
    }

    seeder->DisconnectTracker();
    // The link's end reaches the tracker with a delay; looking at the records before the seeder's
    // connection is 0 could still find the old entry.
    ASSERT_TRUE(Wait(*seeder, [&] { return mTracker->GetTrackerRole().GetSeederConnection() == 0; }));
    ScopedLock lock(Lock());
    EXPECT_TRUE(ExchangeSeeders().empty());
}

// An added seeder needs no link and no login, so there is nothing to wait for: the records are
// checked right after AddSeeder and RemoveSeeder return.
TEST_F(BTTrackerSeederExchangeTest, SeedersTheOwnerAddsAreExchangedUntilRemoved)
{
    const Address added = NetworkTest::Loopback(Address::_TYPE_UDP, 4000);
    ASSERT_TRUE(mTracker->AddSeeder(&added, 0));
    {
        ScopedLock lock(Lock());
        const std::vector<PeerEntry> seeders = ExchangeSeeders();
        ASSERT_EQ(1u, seeders.size());
        EXPECT_EQ(added, seeders[0].mPublic);
    }
    ASSERT_TRUE(mTracker->RemoveSeeder(&added));
    ScopedLock lock(Lock());
    EXPECT_TRUE(ExchangeSeeders().empty());
    // Removal has to empty the role's seeder list as well as the peer base; one without the other
    // would leave the two views at odds.
    EXPECT_EQ(0u, mTracker->GetTrackerRole().GetSeeders().Number());
}

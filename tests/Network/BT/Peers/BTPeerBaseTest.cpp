// The peer base without the network: records sorted by public address and
// found again, average rates, failed connects that end in the black list,
// lost links, and the address a client dials for a peer on its own network.
#include "tests/Network/BT/Support/RecordingTaskHost.h"

#include "Source/Network/BT/Peers/BTPeerBase.h"
#include "Source/Network/BT/Peers/BTPeerTarget.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;

namespace
{

Address Udp(_dword ip, _word port)
{
    const Address address = { ip, Address::_TYPE_UDP, port };
    return address;
}

PeerEntry Entry(const Address& address, const Address& local = Address())
{
    const PeerEntry entry = { address, local, 10 };
    return entry;
}

class BTPeerBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { mBase.SetClientProduct(L"product"); }

    BTPeerBase mBase;
};

// Ordered by port and type first, then by address, both unsigned.
TEST_F(BTPeerBaseTest, RecordsAreSortedByPortThenAddressAndFoundAgain)
{
    const std::vector<Address> added = { Udp(0xC0A80001, 7000), Udp(0x0A000001, 7000), Udp(0x7F000001, 0x8000),
                                         Udp(0xFFFFFFFF, 80), Udp(0x7F000001, 7000) };
    for (const Address& address : added)
        ASSERT_NE(nullptr, mBase.AddPeer(Entry(address)));
    mBase.AddPeer(Entry(added[0]));
    const std::vector<Address> expected = { Udp(0xFFFFFFFF, 80), Udp(0x0A000001, 7000), Udp(0x7F000001, 7000),
                                            Udp(0xC0A80001, 7000), Udp(0x7F000001, 0x8000) };
    Array<BTPeerRecord>& records = *mBase.GetClientRecords();
    ASSERT_EQ(expected.size(), records.Number());
    for (_dword i = 0; i < records.Number(); i++)
    {
        EXPECT_EQ(expected[i], records[i].GetPublic()) << i;
        EXPECT_EQ(&records[i], mBase.FindPeer(expected[i]));
    }
    Address tcp = added[0];
    tcp.mType = Address::_TYPE_TCP;
    EXPECT_EQ(nullptr, mBase.FindPeer(tcp));
}

// Samples 0 and 1 always count, later ones up to the first zero.
TEST(BTPeerRecordRates, TheAverageStopsAtTheFirstSilentSecondAfterTheSecondSample)
{
    struct Case
    {
        std::vector<_dword> mSamples;
        _dword mAverage;
    } cases[] = {
        { { 0, 0 }, 0 },
        { { 100, 0, 50 }, 50 },
        { { 0, 300, 300, 0, 900 }, 200 },
        { { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10 }, 10 },
        { { 7, 8 }, 7 },
    };
    for (const Case& c : cases)
    {
        BTPeerRecord record;
        for (size_t i = 0; i < c.mSamples.size(); i++)
            record.mDownSamples[i] = record.mUpSamples[i] = c.mSamples[i];
        EXPECT_EQ(c.mAverage, record.GetAverageDownRate());
        EXPECT_EQ(c.mAverage, record.GetAverageUpRate());
    }
}

// Three failures leave the peer to be tried again; the fourth black-lists it.
// A peer that was connected is given up at once.
TEST_F(BTPeerBaseTest, FourFailedConnectsBlackListAPeer)
{
    const Address peer = Udp(0x7F000001, 7001);
    mBase.AddPeer(Entry(peer));
    for (int i = 1; i <= 3; i++)
    {
        mBase.MarkConnecting(Entry(peer));
        EXPECT_TRUE(mBase.OnConnectFailed(peer)) << i;
        EXPECT_EQ((_dword) BTPeerRecord::_STATE_IDLE, mBase.FindPeer(peer)->mState);
    }
    EXPECT_FALSE(mBase.OnConnectFailed(peer));
    EXPECT_TRUE(mBase.IsBlackListed(peer));
    EXPECT_EQ(nullptr, mBase.FindPeer(peer));
    mBase.ClearBlackList();
    EXPECT_FALSE(mBase.IsBlackListed(peer));
    EXPECT_NE(nullptr, mBase.AddPeer(Entry(peer)));

    const Address connected = Udp(0x7F000001, 7002);
    mBase.PeerConnected(5, *mBase.AddPeer(Entry(connected)));
    EXPECT_FALSE(mBase.OnConnectFailed(connected));
    EXPECT_TRUE(mBase.IsBlackListed(connected));
}

// A peer connected again starts with a clean counter; its last lost link
// removes it, and its address leaves what was sent to every other peer.
TEST_F(BTPeerBaseTest, TheLastLostLinkRemovesThePeerAndItsAddressFromTheSentSets)
{
    const Address peer = Udp(0x7F000001, 7001), other = Udp(0x7F000001, 7002);
    BTPeerRecord& record = *mBase.AddPeer(Entry(peer));
    record.mCounter = 3;
    EXPECT_TRUE(mBase.PeerConnected(5, record));
    EXPECT_FALSE(mBase.PeerConnected(6, *mBase.FindPeer(peer)));
    EXPECT_EQ(0u, mBase.FindPeer(peer)->mCounter);
    mBase.AddPeer(Entry(other))->mSent.InsertAscending<SentAddressOrder>(peer);
    mBase.OnLinkLost(5, Entry(peer));
    ASSERT_NE(nullptr, mBase.FindPeer(peer));
    EXPECT_EQ(0u, mBase.FindPeer(other)->mSent.Number());
    mBase.OnLinkLost(6, Entry(peer));
    EXPECT_EQ(nullptr, mBase.FindPeer(peer));
    EXPECT_EQ(1u, mBase.GetPeerRecordCount());
}

// A seeder stays known when its last link is lost, idle again, so that the
// next connect pass dials it: it may come back at its address.
TEST_F(BTPeerBaseTest, ASeederWhoseLastLinkIsLostIsDialledAgain)
{
    const Address seeder = Udp(0x5C000001, 7001);
    ASSERT_TRUE(mBase.LearnSeeder(Entry(seeder)));
    BTPeerRecord& record = *mBase.FindPeer(seeder);
    EXPECT_TRUE(mBase.PeerConnected(5, record));
    EXPECT_FALSE(mBase.PeerConnected(6, record));
    Array<PeerEntry> targets;
    mBase.CollectConnectTargets(0x5A000001, _false, targets);
    EXPECT_EQ(0u, targets.Number()) << "connected";
    mBase.OnLinkLost(5, Entry(seeder));
    EXPECT_EQ((_dword) BTPeerRecord::_STATE_CONNECTED, mBase.FindPeer(seeder)->mState) << "one link is left";
    mBase.OnLinkLost(6, Entry(seeder));
    ASSERT_NE(nullptr, mBase.FindPeer(seeder));
    EXPECT_EQ((_dword) BTPeerRecord::_STATE_IDLE, mBase.FindPeer(seeder)->mState);
    EXPECT_FALSE(mBase.LearnSeeder(Entry(seeder))) << "still known";
    mBase.CollectConnectTargets(0x5A000001, _false, targets);
    ASSERT_EQ(1u, targets.Number());
    EXPECT_EQ(seeder, targets[0].mPublic);
}

// The drop pass lets the slowest connected peer go (the first on a tie); a
// peer that lacked files more than 15 times goes first and is black-listed,
// unless a running task has it among its sharers: then its counter starts
// again.
TEST_F(BTPeerBaseTest, TheDropPassTakesTheSlowestOrAPeerThatLacksFilesAndServesNoTask)
{
    BTTest::RecordingTaskHost host;
    BTTaskManager tasks(host);
    BTTask* task = tasks.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product", L"f", 100, nullptr);
    tasks.StartTask(*task);
    task->AddSharer(7, _false, _false);
    const Address slow = Udp(0x7F000001, 7001), fast = Udp(0x7F000001, 7002), idle = Udp(0x7F000001, 7000);
    mBase.AddPeer(Entry(idle));
    mBase.PeerConnected(7, *mBase.AddPeer(Entry(slow)));
    mBase.PeerConnected(8, *mBase.AddPeer(Entry(fast)));
    mBase.FindPeer(fast)->mDownSamples[0] = 5000;
    struct Case
    {
        const char* mName;
        _dword mSlowCounter, mFastCounter;
        Address mDropped;
        bool mBlackListed;
        _dword mSlowCounterAfter;
    } cases[] = {
        { "lowest rate", 0, 0, slow, false, 0 },
        { "a counter of 15 is kept", 15, 15, slow, false, 15 },
        { "lacks files, serves no task", 0, 16, fast, true, 0 },
        { "lacks files, serves a task", 16, 0, slow, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mBase.FindPeer(slow)->mCounter = c.mSlowCounter;
        mBase.FindPeer(fast)->mCounter = c.mFastCounter;
        PeerEntry dropped = {};
        Array<_dword> links;
        ASSERT_TRUE(mBase.ChooseDroppedPeer(tasks, dropped, links));
        EXPECT_EQ(c.mDropped, dropped.mPublic);
        ASSERT_EQ(1u, links.Number());
        EXPECT_EQ(c.mDropped == slow ? 7u : 8u, links[0]);
        EXPECT_EQ(c.mBlackListed, (bool) mBase.IsBlackListed(c.mDropped));
        EXPECT_EQ(c.mSlowCounterAfter, mBase.FindPeer(slow)->mCounter);
        if (c.mBlackListed)
        {
            mBase.ClearBlackList();
            mBase.PeerConnected(8, *mBase.AddPeer(Entry(fast)));
            mBase.FindPeer(fast)->mDownSamples[0] = 5000;
        }
    }
}

// A pass dials at most 17 peers, those on the own public address first (they
// count toward the limit like the others), then at least one seeder, more
// while no more than 16 were chosen; second links only with two tasks.
TEST(BTConnectPass, TheLocalPeersCountTowardThePassLimit)
{
    const _dword own = 0x5A000001, other = 0x5B000001;
    struct Case
    {
        const char* mName;
        _dword mLocal, mRemote, mSeeders, mConnected;
        bool mSecondLinks;
        _dword mLocalChosen, mRemoteChosen, mSeedersChosen, mSecondChosen;
    } cases[] = {
        { "many local peers", 30, 0, 3, 0, false, 17, 0, 1, 0 },
        { "local peers first", 5, 20, 3, 0, false, 5, 12, 1, 0 },
        { "few peers", 2, 3, 4, 0, false, 2, 3, 4, 0 },
        { "seeders up to 17", 0, 10, 10, 0, false, 0, 10, 7, 0 },
        { "one task: no second links", 1, 1, 0, 3, false, 1, 1, 0, 0 },
        { "two tasks: second links", 1, 1, 0, 3, true, 1, 1, 0, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTPeerBase base;
        base.SetClientProduct(L"product");
        _word port = 1000;
        for (_dword i = 0; i < c.mLocal; i++)
            base.AddPeer(Entry(Udp(own, port++)));
        for (_dword i = 0; i < c.mRemote; i++)
            base.AddPeer(Entry(Udp(other, port++)));
        for (_dword i = 0; i < c.mConnected; i++)
            base.PeerConnected(i + 1, *base.AddPeer(Entry(Udp(other, port++))));
        for (_dword i = 0; i < c.mSeeders; i++)
            base.LearnSeeder(Entry(Udp(0x5C000001, port++)));
        Array<PeerEntry> targets;
        base.CollectConnectTargets(own, c.mSecondLinks, targets);
        _dword local = 0, remote = 0, seeders = 0, second = 0;
        for (_dword i = 0; i < targets.Number(); i++)
        {
            const Address& address = targets[i].mPublic;
            const bool connected = address.mIP == other && base.FindPeer(address)->mState != BTPeerRecord::_STATE_IDLE;
            local += address.mIP == own ? 1 : 0;
            remote += address.mIP == other && !connected ? 1 : 0;
            second += connected ? 1 : 0;
            seeders += address.mIP == 0x5C000001 ? 1 : 0;
            if (address.mIP == own)
            {
                EXPECT_EQ(i, local - 1) << "local peers come first";
            }
        }
        EXPECT_EQ(c.mLocalChosen, local);
        EXPECT_EQ(c.mRemoteChosen, remote);
        EXPECT_EQ(c.mSeedersChosen, seeders);
        EXPECT_EQ(c.mSecondChosen, second);
    }
}

// A peer behind this client's public address is dialled on its private
// address only when that lies in the own subnet.
TEST(BTPeerTargetChoice, APrivateAddressIsDialledOnlyInsideTheOwnSubnet)
{
    const PeerEntry own = Entry(Udp(0x5A000001, 7000), Udp(0xC0A80102, 7000));
    struct Case
    {
        const char* mName;
        PeerEntry mEntry;
        _dword mChoice;
        Address mTarget;
    } cases[] = {
        { "same subnet", Entry(Udp(0x5A000001, 7100), Udp(0xC0A80107, 7100)), BTPeerTarget::_PRIVATE,
          Udp(0xC0A80107, 7100) },
        { "other subnet", Entry(Udp(0x5A000001, 7100), Udp(0x0A000005, 7100)), BTPeerTarget::_PRIVATE_REFUSED,
          Udp(0x5A000001, 7100) },
        { "other public address", Entry(Udp(0x5B000001, 7100), Udp(0xC0A80107, 7100)), BTPeerTarget::_PUBLIC,
          Udp(0x5B000001, 7100) },
        { "no private address", Entry(Udp(0x5A000001, 7100)), BTPeerTarget::_PUBLIC, Udp(0x5A000001, 7100) },
        { "private equals public", Entry(Udp(0x5A000001, 7100), Udp(0x5A000001, 7100)), BTPeerTarget::_PUBLIC,
          Udp(0x5A000001, 7100) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Address target;
        EXPECT_EQ(c.mChoice, BTPeerTarget::Choose(c.mEntry, own, 0xFFFFFF00, target));
        EXPECT_EQ(c.mTarget, target);
    }
    Address target;
    const PeerEntry unknown = Entry(Udp(0, 0));
    EXPECT_EQ((_dword) BTPeerTarget::_PUBLIC,
              BTPeerTarget::Choose(Entry(Udp(0, 7100), Udp(0xC0A80107, 7100)), unknown, 0xFFFFFF00, target));
}

}

// The connection manager of a client on loopback: how often its connect pass
// runs, peers that refuse every connect, and a download whose file cannot be
// given a stream.
#include "tests/Network/BT/Support/BTPeerClientFixture.h"

#include "Source/Common/System/Clock.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;
using BTTest::ServingPeer;

namespace
{

class BTConnectionManagerTest : public BTTest::BTPeerClientFixture
{
protected:
    // The client's record of peer, or null.
    const BTPeerRecord* Record(const ServingPeer& peer)
    {
        return mClient->GetPeers().GetBase().FindPeer(peer.mAddress);
    }

    // Moves the clock on in steps of 5 s, so that the links' pings keep them
    // alive.
    void AdvanceInSteps(_dword milliseconds)
    {
        for (_dword step = 5000; milliseconds > 0; milliseconds -= step)
        {
            step = milliseconds < step ? milliseconds : step;
            Clock::AdvanceTestClock(step);
            ASSERT_TRUE(WaitForUpdates(5));
        }
    }
};

// With fewer than 5 peer links the pass comes every 8 s, with 5 to 31 every
// 60 s: a peer learned after a pass is still waiting half a period later and
// is dialled once the period is over.
TEST_F(BTConnectionManagerTest, TheConnectPassPeriodGrowsWithTheLinks)
{
    struct Case
    {
        _dword mLinks;
        _dword mPeriod;
    } cases[] = { { 3, 8000 }, { 5, 60000 } };  // the links before the late peer
    _dword id = 41;
    StartDownload(0x100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLinks);
        const _dword links = mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT);
        for (_dword added = links; added < c.mLinks; added++)
            AddClientPeer(id++);
        AdvanceInSteps(8000);
        ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == c.mLinks; }))
            << "from " << links;
        AdvanceInSteps(c.mPeriod);
        ServingPeer& late = AddClientPeer(id++);
        AdvanceInSteps(c.mPeriod / 2);
        {
            ScopedLock lock(Lock());
            ASSERT_NE(nullptr, Record(late));
            EXPECT_EQ((_dword) BTPeerRecord::_STATE_IDLE, Record(late)->mState);
        }
        AdvanceInSteps(c.mPeriod / 2);
        EXPECT_TRUE(Wait(*mClient, [&] { return Record(late) != nullptr && Record(late)->mState != BTPeerRecord::_STATE_IDLE; }));
        ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == c.mLinks + 1; }));
    }
}

// A peer that never answers is tried four times, each time waiting twice as
// long (16 s first), then black-listed and forgotten; 300 s later the black
// list is empty again.
TEST_F(BTConnectionManagerTest, APeerThatRefusesFourConnectsIsBlackListedFor300Seconds)
{
    DebugOutputCapture capture;
    BTSession* closed = CreateSession(41);
    Address refused = {};
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(closed->Host(NetworkTest::Loopback(Address::_TYPE_TCP), BTSession::_LINK_PEER_IN));
        ASSERT_TRUE(closed->GetHostAddress(BTSession::_LINK_PEER_IN, refused));
        closed->StopHost(BTSession::_LINK_PEER_IN);
        const PeerEntry entry = { refused, refused, 41 };
        mClient->GetPeers().GetBase().AddPeer(entry);
    }
    StartDownload(0x100);
    for (_dword tries = 1; tries <= 4; tries++)
    {
        SCOPED_TRACE(tries);
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return CountPartOf(capture, L"[BT] Connecting to peer") == tries; }));
        Clock::AdvanceTestClock((16000 << (tries - 1)) + 1);
        ASSERT_TRUE(WaitTicking(*mClient, [&] { return CountPartOf(capture, L"[BT] Connect to peer failed") == tries; }));
    }
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return mClient->GetPeers().GetBase().IsBlackListed(refused); }));
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(4u, CountPartOf(capture, L"[BT] Connect to peer failed"));
        EXPECT_EQ(nullptr, mClient->GetPeers().GetBase().FindPeer(refused));
    }
    Clock::AdvanceTestClock(300001);
    EXPECT_TRUE(WaitTicking(*mClient, [&] { return !mClient->GetPeers().GetBase().IsBlackListed(refused); }));
    EXPECT_TRUE(capture.ContainsPart(L"[P2P] Clear black list."));
}

// A tracker's size that no stream can hold holds the task back instead of
// writing through a null stream; a minute later it runs again.
TEST_F(BTConnectionManagerTest, ADownloadWithoutAStreamIsHeldBackAndStartedAgain)
{
    DebugOutputCapture capture;
    AddSeeder(41, Address::_TYPE_UDP);
    const _dword id = StartDownload(0xF0000000);
    ASSERT_TRUE(WaitTicking(*mClient, [&] { return capture.ContainsPart(L"[BT] No stream for"); }));
    {
        ScopedLock lock(Lock());
        BTTask& task = *mClient->GetTaskManager().GetTask(id);
        EXPECT_FALSE(mClient->GetTaskManager().IsActive(task));
        EXPECT_EQ(nullptr, task.mDataStream);
        EXPECT_EQ(0u, task.mReceived);
        EXPECT_GT(mClient->GetDelivery().GetRefusedBytes(), 0u);
    }
    Clock::AdvanceTestClock(BTTaskManager::_HOLD_BACK_MS);
    EXPECT_TRUE(WaitTicking(*mClient, [&] {
        return mClient->GetTaskManager().IsActive(*mClient->GetTaskManager().GetTask(id));
    }));
}

}

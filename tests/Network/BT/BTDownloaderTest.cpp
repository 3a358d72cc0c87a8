// The BT downloader against a tracker on loopback: a server added once is
// pinged once, the measured tracker gets the session's tracker link, the
// downloader logs in and names it as the current server; a server that
// refuses every ping is measured again and again and never connected; a
// lost tracker link is measured and connected again.
#include "BTSessionFixture.h"

#include "Common/Clock.h"
#include "Network/BT/BTDownloader.h"
#include "Network/BT/BTMessage.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tessik;

namespace
{

std::wstring Connected;

void OnConnected(const _char* server)
{
    Connected = server;
}

std::wstring TextOf(const Address& address)
{
    return std::wstring(address.mType == Address::_TYPE_TCP ? L"tcp" : L"udp") + L"://127.0.0.1:" +
           std::to_wstring(address.mPort);
}

class BTDownloaderTest : public BTTest::BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        Connected.clear();
        mTracker = CreateTracker(_TRACKER, mTrackerAddress);
        mDownloader = BTDownloader::Create(*mManager, _CLIENT, 64);
        ASSERT_NE(nullptr, mDownloader);
        mClient = static_cast<BTSession*>(mDownloader->GetSession());
        mDownloader->SetConnectedCallback(OnConnected);
        mDownloader->SetTrackerSession(_TRACKER);
    }
    void TearDown() override
    {
        mDownloader->Release();
        BTSessionFixture::TearDown();
    }

    enum
    {
        _TRACKER = 50,
        _CLIENT = 10,
    };

    BTSession* mTracker = nullptr;
    BTSession* mClient = nullptr;
    Address mTrackerAddress = {};
    BTDownloader* mDownloader = nullptr;
};

TEST_F(BTDownloaderTest, TheMeasuredTrackerIsConnectedAndLoggedInAt)
{
    const std::wstring text = TextOf(mTrackerAddress);
    mDownloader->AddServer(text.c_str());
    mDownloader->AddServer(text.c_str());
    EXPECT_EQ(1u, mDownloader->GetTrackers().Number());
    ASSERT_TRUE(Wait(*mClient, [&] { return !Log().Received(BTMessage::_ID_LOGIN).empty(); }));
    EXPECT_EQ(text, Connected);
    EXPECT_EQ(text, std::wstring(mDownloader->GetCurrentServer()));
    const Array<BTTrackerEntry> trackers = mDownloader->GetTrackers();
    EXPECT_GE(trackers[0].mLatency, 0);
    EXPECT_LT(trackers[0].mLatency, (int) BTTrackerEntry::_FAILED);
}

TEST_F(BTDownloaderTest, AServerThatRefusesEveryPingIsNeverConnected)
{
    Address closed = mTrackerAddress;
    {
        ScopedLock lock(Lock());
        mTracker->CloseAll(_false);
        mManager->ReleaseBTSession(reinterpret_cast<IBTSession**>(&mTracker));
    }
    const std::wstring text = TextOf(closed);
    mDownloader->AddServer(text.c_str());
    // The clock moves past the 2000 ms connecting time-out of each ping.
    ASSERT_TRUE(Wait(*mClient, [&] {
        Clock::AdvanceTestClock(100);
        return mDownloader->GetPingNumber() >= 3;
    }));
    EXPECT_TRUE(Connected.empty());
    EXPECT_FALSE(mClient->IsTrackerConnected());
}

TEST_F(BTDownloaderTest, ALostTrackerIsMeasuredAndConnectedAgain)
{
    mDownloader->AddServer(TextOf(mTrackerAddress).c_str());
    ASSERT_TRUE(Wait(*mClient, [&] { return mClient->IsTrackerConnected(); }));
    {
        ScopedLock lock(Lock());
        mTracker->Close(Log().mTrackerConnection, _true);
    }
    ASSERT_TRUE(Wait(*mClient, [&] { return Log().mTrackerLinks >= 2 && mClient->IsTrackerConnected(); }));
}

}

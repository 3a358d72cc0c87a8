// The BT downloader against a tracker on loopback: a server added once is
// pinged once, the measured tracker gets the session's tracker link, the
// downloader logs in and names it as the current server; a server that
// refuses every ping is measured again and again and never connected; a
// lost tracker link is measured and connected again.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Downloader/BTDownloader.h"
#include "Source/Network/BT/Messages/BTMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessik;

namespace
{

std::wstring Connected;

void OnConnected(const _char* server)
{
    Connected = server;
}

std::vector<std::wstring> Relayed;

void OnNormalActivated(const _char* name, const MD5Code*, _dword, _dword)
{
    Relayed.push_back(L"downloaded " + std::wstring(name));
}

void OnBackgroundActivated(const _char* name, const MD5Code*, _dword, _dword)
{
    Relayed.push_back(L"background downloaded " + std::wstring(name));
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
    EXPECT_TRUE(mClient->GetPeers().AllowsLoopbackPeers()) << "a tracker on this machine names peers on this machine";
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

// The "downloaded" callbacks hear that a task was activated: its download
// begins, long before any byte arrives; normal and background slots reach
// their own callback.
TEST_F(BTDownloaderTest, TheDownloadedCallbacksRelayTaskActivation)
{
    mDownloader->SetDownloadedCallback(OnNormalActivated);
    mDownloader->SetBackgroundDownloadedCallback(OnBackgroundActivated);
    MD5Code hash;
    hash.mA = 1;
    struct Case
    {
        const wchar_t* mName;
        bool mBackground;
        const wchar_t* mRelayed;
    };
    const Case cases[] = {
        { L"normal.bin", false, L"downloaded normal.bin" },
        { L"background.bin", true, L"background downloaded background.bin" },
    };
    for (const Case& c : cases)
    {
        Relayed.clear();
        const _dword id = c.mBackground ? mDownloader->DownloadFileInBackground(c.mName, &hash, 100, nullptr)
                                        : mDownloader->DownloadFile(c.mName, &hash, 100, nullptr);
        ASSERT_NE(0u, id);
        ASSERT_EQ(1u, Relayed.size());
        EXPECT_EQ(std::wstring(c.mRelayed), Relayed[0]);
        DownloadFileState state = {};
        ASSERT_TRUE(mDownloader->GetTaskInfo(id, &state));
        EXPECT_EQ(100u, state.mSize);
        EXPECT_LT(state.mProgress, 1.0f);
    }
    EXPECT_EQ(2u, mDownloader->GetTaskNumber());
}

}

// The framework as the launcher gets it, against the lobby stand-in's index
// server in this process: choosing the index server by ping, logging in,
// asking for the file servers and the versions, and a login the index server
// refuses.
#include "FrameworkFakes.h"

#include "Common/Clock.h"
#include "Lobby/IndexServerStandIn.h"
#include "Network/INetworkManager.h"
#include "Support/GenerousWait.h"
#include "clienthelper/IClientFramework.h"
#include "clienthelper/IUIProcessor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace QLClientHelper1;
using LobbyStandIn::IndexServerStandIn;

namespace
{

enum
{
    // The client's lobby session; the stand-in keeps the session that
    // clients name at their index server.
    _CLIENT_SESSION = 5,
    _NO_PERMISSION = 103102,
};

FSEntry FileServer(_word port)
{
    // The empty initializer zeroes the entry, so the addresses after the first are not left
    // undefined.
    FSEntry entry = FSEntry();
    entry.m_AddressCount = 1;
    entry.m_Addresses[0] = Loopback(port);
    return entry;
}

class ClientFrameworkEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = Tessik::CreateNetworkManager();
        mStandIn.reset(new IndexServerStandIn(*mManager));
        ASSERT_TRUE(mStandIn->Start());
        mFramework = CreateClientFramework();
        ASSERT_NE(_null, mFramework);
        mFramework->Initialize(&mUI, _CLIENT_SESSION, 0);
        mFramework->SetLog(&mLog);
        mFramework->SetClientInfo(11, 12, 13, 14, 1);
    }

    void TearDown() override
    {
        mFramework->Release();
        mStandIn.reset();
        mManager->DeleteSingleton(1);
    }

    // Pumps the framework, moving the engine clock a millisecond a pass, until
    // condition holds (1) or the generous wait has passed (0).
    bool PumpUntil(const std::function<bool()>& condition)
    {
        return TestSupport::WaitFor([&] {
            Tessik::Clock::AdvanceTestClock(1);
            // Update runs before the condition is looked at, so events of this pass already count.
            mFramework->Update();
            return condition();
        });
    }

    bool Reported(const std::wstring& start)
    {
        // Compares only the beginning: \"ConnectIS\" matches a result of either kind, while
        // \"FSList 9 2\" also fixes the numbers. An event shorter than start does not match.
        return std::any_of(mUI.mEvents.begin(), mUI.mEvents.end(),
                           [&](const std::wstring& event) { return event.compare(0, start.size(), start) == 0; });
    }

    Tessik::INetworkManager* mManager = _null;
    std::unique_ptr<IndexServerStandIn> mStandIn;
    IClientFramework* mFramework = _null;
    EventUI mUI;
    RecordingLinkLog mLog;
};

}

TEST_F(ClientFrameworkEndToEndTest, TheFastestCandidateIsLoggedInToAndAnswersTheLaunchersQueries)
{
    const ServerRecord chat = { QLFC::QLUID(), 0x20, 4, IPC_SERVER_USABLE };
    mStandIn->SetServers({ chat });
    mStandIn->SetFSEntries({ FileServer(7001), FileServer(7002) });
    mStandIn->SetVersions({ 0x10002, 0x10003 });
    // A list of one, which is still pinged before the login, as the log line checked below shows.
    const Tessik::Address candidates[] = { mStandIn->GetAddress() };
    mFramework->SetISList(1, candidates);
    IUIProcessor& requests = *mFramework->GetUIProcessor();
    EXPECT_EQ(1u, requests.ConnectIS());

    ASSERT_TRUE(PumpUntil([&] { return Reported(L"ConnectIS"); }));
    EXPECT_EQ(L"ConnectIS 1 code=0 desc= servers=0", mUI.mEvents.back());
    EXPECT_FALSE(QLFC::IsQLUIDEmpty(mUI.mLastServer));
    EXPECT_TRUE(mFramework->IsLobbyReady());
    EXPECT_EQ(1u, mLog.Count(L"[ISTester] Ping: " + mStandIn->AddressText()));
    const std::vector<LobbyStandIn::Bytes> connects = mStandIn->ReceivedOf(LobbyStandIn::_OP_CONNECT);
    ASSERT_EQ(1u, connects.size());
    EXPECT_EQ(LobbyStandIn::ConnectRequest(11, 12, 13, 14, 1), connects[0]);

    EXPECT_EQ(1u, requests.QueryFSList(9));
    EXPECT_EQ(1u, requests.QueryAvailableVersion(4));
    // Waits for both answers, so they may come in either order.
    ASSERT_TRUE(PumpUntil([&] { return Reported(L"FSList") && Reported(L"Versions"); }));
    EXPECT_TRUE(Reported(L"FSList 9 2"));
    EXPECT_TRUE(Reported(L"Versions 4 2"));
}

TEST_F(ClientFrameworkEndToEndTest, ARefusedLoginIsReportedOnceThoughTheConnectionIsLostAfterIt)
{
    mStandIn->SetConnectResult(_NO_PERMISSION, L"not here");
    mFramework->SetISAddress(mStandIn->GetAddress());
    EXPECT_NE(0u, mFramework->GetUIProcessor()->ConnectIS());
    ASSERT_TRUE(PumpUntil([&] { return Reported(L"ConnectIS"); }));
    // Compares the whole list, so a second report of the same refusal would fail here.
    EXPECT_EQ((std::vector<std::wstring>{ L"ConnectIS 0 code=103102 desc=not here servers=0" }), mUI.mEvents);

    mStandIn.reset();
    ASSERT_TRUE(PumpUntil([&] { return mLog.Count(L"[FRMWK] ERROR IS: ") == 1; }));
    EXPECT_EQ(1u, mUI.mEvents.size());
    EXPECT_FALSE(mFramework->IsLobbyReady());
}

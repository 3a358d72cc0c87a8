// The framework as the launcher gets it, against the lobby stand-in's index
// server in this process: choosing the index server by ping, logging in,
// asking for the file servers and the versions, a login the index server
// refuses, and an account's login answered by the account and session
// services.
#include "tests/qlserver/Support/AccountFixture.h"
#include "tests/qlserver/Support/FrameworkFakes.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <gtest/gtest.h>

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

// Value-initialises the entry and fills in a single address, so everything else in it stays zero.
// The test that uses it checks only how many entries come back.
FSEntry FileServer(_word port)
{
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

    // The leading :: reaches the free helper. Without it the name would find this one-argument
    // member, and the call with two arguments would not compile.
    bool PumpUntil(const std::function<bool()>& condition) { return ::PumpUntil(*mFramework, condition); }

    // Matches only the start of an event, so L"ConnectIS" is met by a success and by a failure
    // alike; the tests then compare the full text to tell which one came. An event shorter than
    // the prefix simply does not match.
    bool Reported(const std::wstring& start)
    {
        return std::any_of(mUI.mEvents.begin(), mUI.mEvents.end(),
                           [&](const std::wstring& event) { return event.compare(0, start.size(), start) == 0; });
    }

    Tessik::INetworkManager* mManager = _null;
    std::unique_ptr<IndexServerStandIn> mStandIn;
    IClientFramework* mFramework = _null;
    AccountUI mUI;
    RecordingLinkLog mLog;
};

}

TEST_F(ClientFrameworkEndToEndTest, TheFastestCandidateIsLoggedInToAndAnswersTheLaunchersQueries)
{
    const ServerRecord chat = { QLFC::QLUID(), 0x20, 4, IPC_SERVER_USABLE };
    mStandIn->SetServers({ chat });
    mStandIn->SetFSEntries({ FileServer(7001), FileServer(7002) });
    mStandIn->SetVersions({ 0x10002, 0x10003 });
    const Tessik::Address candidates[] = { mStandIn->GetAddress() };
    mFramework->SetISList(1, candidates);
    IUIProcessor& requests = *mFramework->GetUIProcessor();
    // The return value says only that the attempt was started. Its outcome arrives later as a UI
    // event, while the framework is being pumped.
    EXPECT_EQ(1u, requests.ConnectIS());

    ASSERT_TRUE(PumpUntil([&] { return Reported(L"ConnectIS"); }));
    EXPECT_EQ(L"ConnectIS 1 code=0 desc= servers=0", mUI.mEvents.back());
    EXPECT_FALSE(QLFC::IsQLUIDEmpty(mUI.mLastServer));
    EXPECT_TRUE(mFramework->IsLobbyReady());
    EXPECT_EQ(1u, mLog.Count(L"[ISTester] Ping: " + mStandIn->AddressText()));
    const std::vector<LobbyStandIn::Bytes> connects = mStandIn->ReceivedOf(LobbyStandIn::_OP_CONNECT);
    ASSERT_EQ(1u, connects.size());
    EXPECT_EQ(LobbyStandIn::ConnectRequest(11, 12, 13, 14, 1), connects[0]);

    // The arguments 9 and 4 return in the answers: "FSList 9 2" is query 9 with the two file
    // servers set above, and "Versions 4 2" is query 4 with the two versions.
    EXPECT_EQ(1u, requests.QueryFSList(9));
    EXPECT_EQ(1u, requests.QueryAvailableVersion(4));
    // Waits for both events together, so the test does not depend on which answer arrives first.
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
    // Compares the whole event list rather than the last event, so a second report of the same
    // refusal would fail here.
    EXPECT_EQ((std::vector<std::wstring>{ L"ConnectIS 0 code=103102 desc=not here servers=0" }), mUI.mEvents);

    mStandIn.reset();
    ASSERT_TRUE(PumpUntil([&] { return mLog.Count(L"[FRMWK] ERROR IS: ") == 1; }));
    EXPECT_EQ(1u, mUI.mEvents.size());
    EXPECT_FALSE(mFramework->IsLobbyReady());
}

TEST_F(ClientFrameworkEndToEndTest, AnAccountLogsInAndTheClientTakesTheSessionsIdentity)
{
    // Validate addresses its request by server type, so an account server has to be in the table
    // before the login is sent.
    mStandIn->SetServers({ LobbyStandIn::AccountServerRecord() });
    QLFC::QLUID user = QLFC::QLUID();
    user.m_Field1 = 1;
    user.m_Field2 = 424242;
    // The values all differ, so each can be followed to its place: 105000 to the event, user to
    // the local identity, 77 to the session user ID, and the two texts to the session name and the
    // user name.
    mStandIn->SetSessionAnswer(105000, user, 77, L"lobby session", L"PlayerOne");
    mFramework->SetISAddress(mStandIn->GetAddress());
    IUIProcessor& requests = *mFramework->GetUIProcessor();
    EXPECT_NE(0u, requests.ConnectIS());
    ASSERT_TRUE(PumpUntil([&] { return Reported(L"ConnectIS"); }));
    ASSERT_EQ(L"ConnectIS 1 code=0 desc= servers=0", mUI.mEvents.back());

    const wchar_t* password = L"Tr0ub4dor&3";
    EXPECT_EQ(1u, requests.Validate(L"player", password));
    ASSERT_TRUE(PumpUntil([&] { return Reported(L"CreateSession"); }));
    EXPECT_EQ(L"CreateSession 105000", mUI.mEvents.back());
    QLFC::QLUID local = QLFC::QLUID();
    mFramework->GetLocalQLUID(&local);
    EXPECT_TRUE(QLFC::IsSameQLUID(user, local));
    Tessik::String text;
    mFramework->GetUserName(&text);
    EXPECT_STREQ(L"PlayerOne", text.Text());
    mFramework->GetSessionName(&text);
    EXPECT_STREQ(L"lobby session", text.Text());
    _dword sessionUser = 0;
    mFramework->GetSessionUserID(&sessionUser);
    EXPECT_EQ(77u, sessionUser);

    const std::vector<IndexServerStandIn::Login> logins = mStandIn->Logins();
    ASSERT_EQ(1u, logins.size());
    EXPECT_EQ(L"player", logins[0].mUserName);
    // The server must receive the digest of the password, not its text.
    EXPECT_EQ(Digest(password), logins[0].mPasswordField);
    EXPECT_TRUE(mLog.Has(L"[AP] SEND To: AS(0) Validate UserName: player"));
    // 262145 is 4 * 65536 + 1, the ID of the server that answered. The send line shows 0 instead,
    // because the request was addressed by type.
    ASSERT_EQ(1u, mLog.Count(L"[AP] RECV From: AS(262145), Return: "));
    EXPECT_EQ(1u, std::count_if(mLog.mLines.begin(), mLog.mLines.end(), [](const std::wstring& line) {
                  return line.find(L"(104000),  HandleValidateRes, AccountID: 1") != std::wstring::npos;
              }));
    for (const std::wstring& line : mLog.mLines)
        EXPECT_EQ(std::wstring::npos, line.find(password)) << line;

    // The session answer ended the login's time-out.
    const size_t events = mUI.mEvents.size();
    // The same step of the clock makes an unanswered login fail in the time-out test of
    // ClientFrameworkTest. Here the event count must stay as it was.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(events, mUI.mEvents.size());
}

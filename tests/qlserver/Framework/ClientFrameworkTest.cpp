/*
 * Checks the framework's own wiring and routing against fakes: what Initialize sets up, where
 * packets and requests are sent, and which results reach the UI. A test prepares the fakes, calls
 * Start, and then acts either as the launcher through Requests() or as the network through
 * Events(), Packets() and the processor's stored callbacks. The fakes record each call as text, so
 * the expectations compare whole lines, arguments included. Tests that need a second framework
 * call TearDown and SetUp themselves before going on.
 */
#include "tests/qlserver/Support/FrameworkFixture.h"
#include "tests/qlserver/Support/QLTestSupport.h"

#include "Source/Common/System/Clock.h"

#include <functional>

using namespace QLClientHelper1;
using QLFC::QLUID;

TEST_F(ClientFrameworkTest, InitializeBuildsTheProcessorOnTheGivenSessionAndDefersTheLobbySession)
{
    struct Case
    {
        int mSessionArgument;
        int mMaxArgument;
        const wchar_t* mProcessorInit;
        _dword mDeferredSession;
    };
    // Zero arguments select the defaults, session 3 and a maximum of 100, while other values pass
    // through unchanged. The lobby session that is deferred has the same number as the processor's
    // session.
    const Case cases[] = {
        { 0, 0, L"Initialize log=none type=3 session=0 max=100", 3 },
        { 7, 20, L"Initialize log=none type=3 session=7 max=20", 7 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mProcessorInit);
        TearDown();
        SetUp();
        // The session must exist before Start, because Initialize marks it as deferred and the
        // count is read back from the manager below.
        mSession = mManager->CreateSession(c.mDeferredSession, 4);
        ASSERT_NE(_null, mSession);
        Start(c.mSessionArgument, c.mMaxArgument);
        ASSERT_EQ(1u, mProcessor->mCalls.size());
        EXPECT_EQ(c.mProcessorInit, mProcessor->mCalls[0]);
        EXPECT_EQ(1u, mManager->GetSessionDeferred(c.mDeferredSession));
        // The framework implements several interfaces, so the cast picks the base whose pointer
        // was handed over. The same one serves as packet handler and as disconnect handler.
        EXPECT_EQ(static_cast<QLFC::QLIP::IProcessor*>(mFramework), mProcessor->mProtoProcessor);
        EXPECT_EQ(static_cast<QLFC::QLIP::IProcessor*>(mFramework), mProcessor->mDisconnProcessor);
        EXPECT_EQ(static_cast<IIPC_Client_Event_Receiver*>(mFramework), mLink->mReceiver);
        EXPECT_EQ(static_cast<QLFC::Utils::ILog*>(&mLog), mLink->mLog);
    }
}

TEST_F(ClientFrameworkTest, TheTwoBuiltInIndexServersAreReplacedBySetISList)
{
    Start();
    const std::vector<Tessik::Address> defaults = ListOf(*mFramework);
    ASSERT_EQ(2u, defaults.size());
    EXPECT_EQ(Loopback(7788), defaults[0]);
    EXPECT_EQ(Loopback(7789), defaults[1]);

    // One address is enough to show that the new list replaces the defaults; if it were appended,
    // the size would be three.
    const Tessik::Address chosen[] = { Loopback(9100) };
    mFramework->SetISList(1, chosen);
    const std::vector<Tessik::Address> replaced = ListOf(*mFramework);
    ASSERT_EQ(1u, replaced.size());
    EXPECT_EQ(Loopback(9100), replaced[0]);
}

TEST_F(ClientFrameworkTest, APartThatCannotBeInitialisedStopsOnlyWhatNeedsIt)
{
    {
        // A processor that fails to initialise is reported by an assertion, but setup carries on
        // and the link still gets its receiver.
        AssertRecorder asserts;
        mProcessor->mInitializeResult = _false;
        Start();
        EXPECT_TRUE(asserts.Reported(L"bRet"));
        EXPECT_EQ(static_cast<IIPC_Client_Event_Receiver*>(mFramework), mLink->mReceiver);
    }
    TearDown();
    SetUp();
    mSession = mManager->CreateSession(3, 4);
    // A link that fails ends the setup early: no receiver is registered, the built-in index
    // servers are not filled in, and the session made just above is not deferred.
    mLink->mInitializeResult = _false;
    Start();
    EXPECT_EQ(_null, mLink->mReceiver);
    EXPECT_TRUE(ListOf(*mFramework).empty());
    EXPECT_EQ(0u, mManager->GetSessionDeferred(3));
}

TEST_F(ClientFrameworkTest, ReleaseDestroysTheProcessorAndTheLink)
{
    Start();
    mFramework->Release();
    mFramework = _null;
    // Release has destroyed the fakes that the fixture still points to. New ones take their place
    // so that no stale pointers are left for TearDown; the two flags checked below belong to the
    // fixture and remain valid.
    mProcessor = new FakeProcessor();
    mLink = new FakeLink();
    EXPECT_TRUE(mProcessorReleased);
    EXPECT_TRUE(mLinkDestroyed);
}

TEST_F(ClientFrameworkTest, ADisconnectBeforeInitializeIsRefused)
{
    // This framework is never initialised, so it has no link yet. CloseConnection has to stop at
    // its assertion without calling the link. It is separate from the fixture's framework, hence
    // the Release at the end.
    ClientFramework* framework = NewFramework();
    AssertRecorder asserts;
    framework->CloseConnection();
    EXPECT_TRUE(asserts.Reported(L"_null != m_pIAC"));
    EXPECT_TRUE(mLink->mCalls.empty());
    framework->Release();
}

TEST_F(ClientFrameworkTest, PacketsGoToTheLinkOrTheClientOfTheirProtocol)
{
    Start();
    // Server IDs put the first argument above the low 16 bits: 4 * 65536 + 9 = 262153, the number
    // in the expected lines.
    const QLUID sender = ServerID(4, 9);
    mLink->mServers.push_back(Record(sender, _SESSION_TYPE, 1));
    struct Case
    {
        bool mServerData;
        _byte mProto;
        _dword mLength;
        const wchar_t* mLinkCall;    // or null
        const wchar_t* mChatEvent;   // or null
        const wchar_t* mLogLine;     // or null
    };
    // Protocol 3 belongs to the link, but only when it arrives as a packet; as server data it is
    // logged as unexpected. Protocol 6 reaches the chat client by both ways, and protocol 7 has no
    // client here, so it leaves only an error line. The length 70000 does not fit in 16 bits: if
    // it were cut on the way, it would show up as 4464.
    const Case cases[] = {
        { false, 3, 70000, L"ProcessPacket from=262153 version=7 length=70000", _null, _null },
        { false, 6, 12, _null, L"Receive from=262153 length=12", _null },
        { false, 7, 12, _null, _null, L"[FRMWK] ERROR, ProtoType: BP(7), From: MSS(262153)" },
        { true, 3, 12, _null, _null, L"[FRWK] ERROR Unexpected Protocol" },
        { true, 6, 9, _null, L"Receive from=262153 length=9", _null },
    };
    static const _byte payload[8] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_wstring(c.mProto) + (c.mServerData ? L" server data" : L" packet"));
        mLink->mCalls.clear();
        mChat->mEvents.clear();
        mLog.mLines.clear();
        if (c.mServerData)
            Events().OnRecvServerData(&sender, &mProcessor->mLocal, c.mProto, 7, payload, c.mLength);
        else
            EXPECT_FALSE(Packets().OnReceive(&sender, payload, c.mLength, c.mProto, 7));
        EXPECT_EQ(c.mLinkCall != _null ? 1u : 0u, mLink->Count(L"ProcessPacket"));
        if (c.mLinkCall != _null)
        {
            EXPECT_EQ(c.mLinkCall, mLink->mCalls.back());
        }
        // Asserted rather than expected, because the element read next exists only if the count is
        // right.
        ASSERT_EQ(c.mChatEvent != _null ? 1u : 0u, mChat->mEvents.size());
        if (c.mChatEvent != _null)
        {
            EXPECT_EQ(c.mChatEvent, mChat->mEvents[0]);
        }
        ASSERT_EQ(c.mLogLine != _null ? 1u : 0u, mLog.mLines.size());
        if (c.mLogLine != _null)
        {
            EXPECT_EQ(c.mLogLine, mLog.mLines[0]);
        }
        EXPECT_TRUE(mISClient->mEvents.empty());
    }
}

TEST_F(ClientFrameworkTest, AFailedConnectionThenLostIsReportedOnceAndALostOneOnce)
{
    // Set on the link before Start; the second attempt below connects to this address without
    // another call to set it.
    mLink->mISAddress = Loopback(9200);
    Start();
    const QLUID none = QLUID();
    Events().OnConnectISResult(_false, &none, 101003, L"refused");
    // The loss follows a failure that the UI has already heard of, so it adds no event. The link
    // is still told and the log still gets its line, since both need to know that the connection
    // is gone.
    mProcessor->mDisconnProcessor->OnDisconnect(&mLink->mISQLUID, 1);
    ASSERT_EQ(1u, mUI.mEvents.size());
    EXPECT_EQ(L"ConnectIS 0 code=101003 desc=refused servers=0", mUI.mEvents[0]);
    EXPECT_EQ((std::vector<std::wstring>{ L"ConnectIS 0 0" }), mChat->mEvents);
    EXPECT_EQ(1u, mLink->Count(L"OnDisconnected 131073 1"));
    EXPECT_EQ(1u, mLog.Count(L"[FRMWK] ERROR IS: 131073-0-0 Disconnected"));

    // A new connection that is lost after it was made is reported when lost.
    EXPECT_EQ(1u, Requests().ConnectIS());
    EXPECT_EQ(1u, mLink->Count(L"ConnectIS 0 0 127.0.0.1:9200"));
    // The new ConnectIS made the framework ready to report again, so this loss does reach the UI,
    // with code 0 and no text because no server gave a reason.
    mProcessor->mDisconnProcessor->OnDisconnect(&mLink->mISQLUID, 1);
    ASSERT_EQ(2u, mUI.mEvents.size());
    EXPECT_EQ(L"ConnectIS 0 code=0 desc= servers=0", mUI.mEvents[1]);
}

TEST_F(ClientFrameworkTest, TheFirstServerListReportsTheLoginAndChoosesTheClientsServers)
{
    Start();
    const ServerRecord records[] = {
        Record(ServerID(6, 1), _CHAT_TYPE, 3),
        Record(ServerID(6, 2), _CHAT_TYPE, 5),
    };
    // The link's table and the list passed to the event have to agree, as they would after a real
    // update.
    mLink->mServers.assign(records, records + 2);
    Events().OnServerListChanged(1, 2, records);
    // Of the two usable chat servers the client takes the one with version 5, not the first in the
    // list.
    EXPECT_EQ(ServerID(6, 2).m_Field2, mChat->GetCurrentServer().m_Field2);
    // Neither record is of this client's type, so it chooses no server, although it is told the
    // status of both.
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mISClient->GetCurrentServer()));
    EXPECT_EQ((std::vector<std::wstring>{ L"Status 1 393217", L"Status 1 393218" }), mISClient->mEvents);
    // Both servers are reported before the login result, so the launcher knows the table by the
    // time it hears of success.
    EXPECT_EQ((std::vector<std::wstring>{ L"ServerList 1 id=393217 type=32 version=3",
                                          L"ServerList 1 id=393218 type=32 version=5",
                                          L"ConnectIS 1 code=0 desc= servers=0" }),
              mUI.mEvents);
    EXPECT_TRUE(QLFC::IsSameQLUID(mLink->mISQLUID, mUI.mLastServer));
    // The first list also triggers a query for the index servers of kind 6, the kind that is
    // passed to the UI as a new list.
    EXPECT_EQ(1u, mLink->Count(L"QueryISList 6"));
    EXPECT_TRUE(mFramework->IsLobbyReady());

    // A later change is no new login: it adds one ServerList event, 3 + 1 = 4, with neither a
    // second ConnectIS report nor another query.
    Events().OnServerListChanged(0, 1, records);
    EXPECT_EQ(1u, mLink->Count(L"QueryISList 6"));
    EXPECT_EQ(4u, mUI.mEvents.size());

    // Disconnecting also clears the chat client's chosen server, so no old choice is carried into
    // the next login.
    mFramework->Disconnect();
    EXPECT_FALSE(mFramework->IsLobbyReady());
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mChat->GetCurrentServer()));
    EXPECT_EQ(1u, mLink->Count(L"Disconnect"));
}

TEST_F(ClientFrameworkTest, ARelayFailureIsReportedAndAResultOfZeroChangesNothing)
{
    Start();
    const QLUID target = ServerID(6, 4);
    mLink->mServers.push_back(Record(target, _CHAT_TYPE, 1));
    // Zero means that the packet was relayed, so the error text, the events and the log must all
    // stay empty.
    Events().OnSendPacketResult(0, QLUID(), target, _CHAT_PROTO, 77);
    Tessik::String text;
    mFramework->GetLastErrorText(&text);
    EXPECT_EQ(0u, text.Length());
    EXPECT_TRUE(mUI.mEvents.empty());
    EXPECT_TRUE(mLog.mLines.empty());

    // The same packet with a failure is shown in three places. The event holds the result, the
    // protocol 6 and the serial 77; the error text names the missing server by its type, 32; and
    // the log repeats that text.
    Events().OnSendPacketResult(_TIMEOUT_RESULT, QLUID(), target, _CHAT_PROTO, 77);
    mFramework->GetLastErrorText(&text);
    EXPECT_STREQ(L"Timeout,No MCS(32)", text.Text());
    EXPECT_EQ((std::vector<std::wstring>{ L"SendPacketError 30001 6 77" }), mUI.mEvents);
    EXPECT_EQ((std::vector<std::wstring>{ L"[FRMWK] ERROR Timeout,No MCS(32)" }), mLog.mLines);
}

TEST_F(ClientFrameworkTest, RequestsOfServicesWithoutAClientAreRefusedAndOthersForwarded)
{
    Start();
    const AccountRecord record = AccountRecord();
    struct Case
    {
        std::function<_dword(IUIProcessor&)> mCall;
        _dword mResult;
        const wchar_t* mLinkCall;   // or null
        const wchar_t* mLogLine;    // or null
    };
    // A result of 1 means that the request was handed on, even if no server of the type is known;
    // 0 means that it was refused. ClearPendingRooms logs its refusal, while Reserved5 returns 0
    // in silence.
    const Case cases[] = {
        // The account service's requests go to its servers by type (no
        // account server is known here, so each adds the error line).
        { [](IUIProcessor& r) { return r.Validate(L"player", L"secret"); }, 1,
          L"ByType type=4 proto=4 version=1 length=56 route=3", L"[AP] SEND To: AS(0) Validate UserName: player" },
        { [&](IUIProcessor& r) { return r.RegisterUserAccount(1, &record); }, 1,
          L"ByType type=4 proto=4 version=1 length=369 route=3",
          L"[AP] SEND To: AS(0) RegisterUserAccount, LoginName: " },
        { [](IUIProcessor& r) { return r.ClearPendingRooms(); }, 0, _null,
          L"[FRMWK] ERROR ClearPendingRooms, No CP Service" },
        { [](IUIProcessor& r) { return r.ChangePassword(1, L"player", L"old", L"new"); }, 1,
          L"ByType type=4 proto=4 version=1 length=72 route=3", L"[AP] SEND To: AS(0) ChangePassword" },
        { [](IUIProcessor& r) { return r.ModifyMoney(1, 2, 3, L"why"); }, 1,
          L"ByType type=4 proto=4 version=1 length=44 route=3",
          L"[AP] SEND To: AS(0) ModifyMoney, Type: 2, Value: 3, Desc: why" },
        { [](IUIProcessor& r) { return r.Reserved5(); }, 0, _null, _null },
        { [](IUIProcessor& r) { return r.QueryISList(2); }, 1, L"QueryISList 2", _null },
        { [](IUIProcessor& r) { return r.QueryFSList(5); }, 1, L"QueryFSList 5", _null },
        { [](IUIProcessor& r) { return r.QueryAvailableVersion(6); }, 1, L"QueryAvailableVersion 6", _null },
        { [](IUIProcessor& r) { return r.QuerySysInfo(8); }, 1, L"QuerySysInfo 8", _null },
        { [](IUIProcessor& r) { return (_dword) r.SendClientInfo(1, 2, 3, 4, 5); }, 1, L"SendClientInfo 1 2 3 4 5",
          _null },
        { [](IUIProcessor& r) { return (_dword) r.ReportText(Tessik::String(L"hello")); }, 1, L"ReportText hello",
          _null },
    };
    for (const Case& c : cases)
    {
        mLink->mCalls.clear();
        mLog.mLines.clear();
        EXPECT_EQ(c.mResult, c.mCall(Requests()));
        EXPECT_EQ(c.mLinkCall != _null ? std::vector<std::wstring>{ c.mLinkCall } : std::vector<std::wstring>(),
                  mLink->mCalls);
        // Account requests are recognised by their log prefix and must leave a second line, as no
        // server takes them. ChangePassword thus expects two lines, ClearPendingRooms one and
        // QueryISList none.
        const bool account = c.mLogLine != _null && std::wstring(c.mLogLine).find(L"[AP]") == 0;
        std::vector<std::wstring> lines;
        if (c.mLogLine != _null)
            lines.push_back(c.mLogLine);
        if (account)
            lines.push_back(L"[AP] ERROR SendDataToServer Error.No ServerType");
        EXPECT_EQ(lines, mLog.mLines);
    }
}

TEST_F(ClientFrameworkTest, ThePumpReportsATimedRequestThatGoesUnanswered)
{
    Start();
    const _dword serial = mFramework->NextRequestSerial();
    EXPECT_GE(serial, (_dword) ClientFramework::_LEAST_REQUEST_SERIAL);
    const _byte login[8] = { 1, 1, 0, 0, 9, 0, 0, 0 };
    // Registers the request directly with the manager, using the framework's own time-out, so no
    // login has to be sent first.
    mFramework->GetTimeOutManager().Add(login, sizeof(login), serial, TimeOutManager::_TYPE_LOGIN,
                                        mFramework->GetTimeOut());
    // An update before the clock moves must report nothing, which shows that the failure below
    // comes from the elapsed time.
    mFramework->Update();
    EXPECT_TRUE(mUI.mEvents.empty());
    Tessik::Clock::AdvanceTestClock(60000);
    // The expired login closes the connection and is reported as one failed ConnectIS with its own
    // code. Nothing happens when the clock moves; the time-out is noticed only in Update.
    mFramework->Update();
    EXPECT_EQ(1u, mLink->Count(L"Disconnect"));
    EXPECT_EQ((std::vector<std::wstring>{ L"ConnectIS 0 code=104065 desc= servers=null" }), mUI.mEvents);
}

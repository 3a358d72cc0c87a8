// The index-server link against the scripted lobby server: connecting,
// logging in, what every request looks like on the wire, and the ends of a
// connection.
#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "Protocol/QLIPFrames.h"
#include "Source/Common/Threads/Lock.h"
#include "qlserver/clienthelper/IS/IPC_Client.h"

#include <functional>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Runs the link against a scripted server and compares both directions. Requests go out through
// OnLink, which holds the manager's lock, and the server's record of them is read back with
// SentMessages or WaitForMessage and compared with bytes built here. Answers come back while Pump
// waits, and reach the test as event strings in mReceiver and lines in mLog. Connecting itself
// sends the first message, so the first request of a test is message 2. Two parameterized suites
// cover connects that fail and the wire form of single requests.
Bytes LoginAnswer(_dword result, const std::wstring& text)
{
    return LinkMessage(2).PutDword(result).PutBytes(Bytes(6, '\0')).PutText(text).Get();
}

// The login request (operation 1) and the later update (operation 21) share this layout, so the
// operation is a parameter.
Bytes ClientInfo(_byte operation, _word appA, _word appB, _word subA, _word subB, _dword language)
{
    return LinkMessage(operation, 0, 2).PutWord(appA).PutWord(appB).PutWord(subA).PutWord(subB).PutDword(language)
        .Get();
}

class IPCLinkConnectTest : public IPCLinkTest
{
protected:
    // Runs action on the link as the framework's thread does.
    void OnLink(const std::function<void(IIPC_Client&)>& action)
    {
        // Held for the whole action, so several requests made in one action go out without the
        // lock being given up between them.
        Tessik::ScopedLock lock(*mManager->GetLock());
        action(*mLink);
    }

    // The port is read from the running server, so log lines that name the address have to be
    // built at run time.
    std::wstring ServerText() { return L"tcp://127.0.0.1:" + std::to_wstring(Server().GetAddress().mPort); }
};

}

TEST_F(IPCLinkConnectTest, ConnectsAnnouncesTheClientAndLogsIn)
{
    // Set before connecting, so these values travel inside the login request instead of a separate
    // update.
    mLink->SetClientInfo(1, 2, 3, 4, 5);
    // Scripted before the connect so that the answer is in place when the login request arrives.
    Server().Script(LinkFrame(LoginAnswer(IPC_RESULT_LOGGED_IN, L"welcome")));
    ConnectToServer();
    EXPECT_EQ(ClientInfo(1, 1, 2, 3, 4, 5), SentMessages()[0]);
    ASSERT_TRUE(Pump([&] { return mReceiver.mEvents.size() == 1; }));
    // 131079 is 2 * 65536 + 7. The 2 in its upper half is the server type that GetServerType gives
    // further down.
    EXPECT_EQ("3 ok=1 server=131079 code=103100", mReceiver.mEvents[0]);
    EXPECT_EQ(L"welcome", mReceiver.mText);
    EXPECT_TRUE(mLog.Has(L"[IP] SEND Connecting To IS " + ServerText()));
    EXPECT_TRUE(mLog.Has(L"[IP] RECV IS Connected , ISQLUID: 131079-0-0"));
    EXPECT_TRUE(mLog.Has(L"[IP] SEND Connect to IS request To: IS(131079-0-0), AppID(1-2), SubID(3-4)"));
    // Receive lines name the unset sender, which is no server of the table.
    EXPECT_TRUE(mLog.Has(L"[IP] RECV Connect to IS response From: Unknown Server(0-0-0), E_IP_Conn_Sucess, "
                         L"RC:103100 desp: welcome"))
        << testing::PrintToString(mLog.mLines);
    EXPECT_TRUE(mLink->IsConnected());
    QLUID server;
    mLink->GetISQLUID(&server);
    EXPECT_TRUE(QLFC::IsSameQLUID(mISQLUID, server));
    EXPECT_EQ(2u, mLink->GetServerType(&mISQLUID));
    // Logged in, new client information goes out at once.
    OnLink([](IIPC_Client& link) { link.SetClientInfo(6, 7, 8, 9, 10); });
    // Message 1 was the login, so the update is message 2, now with operation 21.
    EXPECT_EQ(ClientInfo(21, 6, 7, 8, 9, 10), WaitForMessage(2));
    EXPECT_TRUE(mLog.Has(L"[IP] SEND Set Client Infomation"));
}

TEST_F(IPCLinkConnectTest, ClientInformationWaitsForTheLogin)
{
    ConnectToServer();
    // Both calls are made before the login is answered. Had the client information been sent, it
    // would be message 2 and push the query to 3.
    OnLink([](IIPC_Client& link) {
        link.SetClientInfo(6, 7, 8, 9, 10);
        link.QuerySysInfo(1);
    });
    // The query is the next message: the client information stayed here.
    EXPECT_EQ(LinkMessage(12, 1).Get(), WaitForMessage(2));
    OnLink([](IIPC_Client& link) { link.QueryFSList(3); });
    EXPECT_EQ(LinkMessage(9, 3).PutByte(1).PutWord(0).Get(), WaitForMessage(3));
    EXPECT_TRUE(mLog.Has(L"[IP] SEND Query FS List request To: IS(131079-0-0), "));
    EXPECT_EQ(0u, mLog.Count(L"[IP] SEND Set Client Infomation"));
    EXPECT_TRUE(mLog.Has(L"[IP] SEND QuerySysInfo"));
}

TEST_F(IPCLinkConnectTest, AnotherModeAsksForTheIndexServersInsteadOfLoggingIn)
{
    ConnectToServer(2);
    // With mode 2 the first message on the wire is the list query, operation 7, in the place of
    // the login request.
    EXPECT_EQ(LinkMessage(7, 2).PutByte(1).PutWord(0).Get(), SentMessages()[0]);
    // The kind-2 list reaches the owner without a login.
    FromServer(LinkMessage(8, 2).PutByte(0).PutWord(1).PutWord(1).PutBytes(ISEntryBytes(1, 2, {})).Get(), 1);
    EXPECT_EQ("4 kind=2 zero=0 count=1", mReceiver.mEvents[0]);
}

// A connect the server does not accept ends in a failed login.
struct FailureCase
{
    const char* mName;
    ScriptedLobbyServer::Behaviour mBehaviour;
    _dword mServerResult;
    _dword mReported;
};

class IPCLinkConnectFailureTest : public IPCLinkConnectTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(IPCLinkConnectFailureTest, ReportsAFailedLogin)
{
    const FailureCase& failure = GetParam();
    Server().SetBehaviour(failure.mBehaviour);
    Server().SetResult(failure.mServerResult);
    mLink->SetISAddress(Server().GetAddress());
    // ConnectIS returns 1 even in these cases: the failure is not known yet and arrives later as a
    // login event with ok=0.
    OnLink([](IIPC_Client& link) { EXPECT_EQ(1u, link.ConnectIS(0, IPC_CONNECT_LOGIN)); });
    ASSERT_TRUE(Pump([&] { return mReceiver.mEvents.size() == 1; }));
    EXPECT_EQ("3 ok=0 server=0 code=" + std::to_string(failure.mReported), mReceiver.mEvents[0]);
    EXPECT_EQ(L"", mReceiver.mText);
    EXPECT_TRUE(mLog.Has(L"[IP] RECV Connected Error: " + std::to_wstring(failure.mReported)));
    EXPECT_FALSE(mLink->IsConnected());
}

// A rejection passes the server's own code on. A close before the answer is reported as a
// disconnect, whatever result the server was set to.
INSTANTIATE_TEST_SUITE_P(
    Failures, IPCLinkConnectFailureTest,
    ::testing::Values(FailureCase{ "Rejected", ScriptedLobbyServer::_ANSWER, QLFC::QLIP::E_QLIP_SERVICEREJECT,
                                   QLFC::QLIP::E_QLIP_SERVICEREJECT },
                      FailureCase{ "ClosedBeforeTheAnswer", ScriptedLobbyServer::_CLOSE, QLFC::QLIP::E_QLIP_SUCCESS,
                                   QLFC::QLIP::E_QLIP_DISCONNECT }),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.mName; });

TEST_F(IPCLinkConnectTest, TheDownCommandDropsTheConnection)
{
    ConnectToServer();
    // Puts one server in the table, so that the empty table at the end proves it was cleared. This
    // message also raises the first event, which is why the command's event has index 1.
    Receive(SyncServersMessage(1, { MakeServer(0x8, 1, 1, 1) }));
    // The byte 1 is the down command and the 9 its reason, which comes back as the code of the
    // failed login.
    FromServer(LinkMessage(6).PutByte(1).PutDword(9).Get(), 2);
    EXPECT_EQ("3 ok=0 server=0 code=9", mReceiver.mEvents[1]);
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    Tessik::Array<ServerRecord> servers;
    mLink->GetAllServers(&servers);
    EXPECT_EQ(0u, servers.Number());
}

TEST_F(IPCLinkConnectTest, DisconnectEndsTheConnectionAtOnce)
{
    Server().Script(LinkFrame(LoginAnswer(IPC_RESULT_LOGGED_IN, L"welcome")));
    ConnectToServer();
    ASSERT_TRUE(Pump([&] { return mReceiver.mEvents.size() == 1; }));
    ASSERT_TRUE(mLink->IsConnected());
    OnLink([](IIPC_Client& link) { link.Disconnect(); });
    // Checked without pumping: the link's own state changes within the call, while the server
    // notices the close later and has to be waited for.
    EXPECT_FALSE(mLink->IsConnected());
    QLUID server;
    mLink->GetISQLUID(&server);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(server));
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    // Disconnected, the link has no login to update.
    const size_t sent = SentMessages().size();
    OnLink([](IIPC_Client& link) { link.SetClientInfo(6, 7, 8, 9, 10); });
    EXPECT_FALSE(mLog.Has(L"[IP] SEND Set Client Infomation"));
    // An unchanged count shows that SetClientInfo put nothing on the wire.
    EXPECT_EQ(sent, SentMessages().size());
}

TEST_F(IPCLinkConnectTest, ALostConnectionEmptiesTheServerTable)
{
    ConnectToServer();
    Receive(SyncServersMessage(1, { MakeServer(0x8, 1, 1, 1) }));
    {
        // The server closes its end while the test holds the manager's lock, which is given up
        // before pumping starts.
        Tessik::ScopedLock lock(*mManager->GetLock());
        Server().CloseLast();
    }
    ASSERT_TRUE(Pump([&] { return mLog.Count(L"[IP] RECV Disconnected To IS: ") == 1; }));
    EXPECT_TRUE(mLog.Has(L"[IP] RECV Disconnected To IS: 131079-0-0"));
    // The server added above can no longer be found, although no down command was received.
    EXPECT_EQ(nullptr, mLink->GetServerByType(0x8));
    EXPECT_FALSE(mLink->IsConnected());
}

TEST_F(IPCLinkConnectTest, AsAProcessorTheLinkTakesOnlyLostConnections)
{
    // A separate object, not mLink, so that its processor methods can be called directly without a
    // connection.
    IPC_Client link;
    link.Initialize(mProcessor);
    link.SetLog(&mLog);
    QLFC::QLIP::IProcessor& face = link;
    // Refused with false and without a log line, even though the protocol type and version are the
    // link's own.
    EXPECT_FALSE(face.OnReceive(&mISQLUID, "x", 1, IPC_PROTO_TYPE, IPC_PROTO_VERSION));
    EXPECT_TRUE(mLog.mLines.empty());
    face.OnDisconnect(&mISQLUID, QLFC::QLIP::QLIP_REASON_CLOSED);
    EXPECT_TRUE(mLog.Has(L"[IP] RECV Disconnected To IS: 131079-0-0"));
    link.Uninitialize();
}

// Every request on the wire, as the index server receives it.
struct SendCase
{
    const char* mName;
    // Run under the manager's lock after the connect; the bytes in mMessage are compared whole,
    // header included.
    std::function<void(IIPC_Client&)> mRequest;
    Bytes mMessage;
};

class IPCLinkSendTest : public IPCLinkConnectTest, public ::testing::WithParamInterface<SendCase>
{
};

TEST_P(IPCLinkSendTest, SendsTheMessage)
{
    ConnectToServer();
    OnLink(GetParam().mRequest);
    EXPECT_EQ(GetParam().mMessage, WaitForMessage(2));
}

namespace
{

// Has static storage, so the lambdas below can use it without capturing it.
const QLUID _TARGET = MakeServer(0x20, 4, 0, 0).m_QLUID;

// The data length is written from data itself, so it agrees with the bytes that follow, and empty
// data gives a message that ends after a zero length.
Bytes RelayToServer(const Bytes& data, _byte route)
{
    return LinkMessage(14).Put(_TARGET).PutByte(6).PutDword(1).PutByte(route).PutDword((_dword) data.size())
        .PutBytes(data).Get();
}

// Same tail as RelayToServer, but a four-byte server type stands where the target's identifier
// would be.
Bytes RelayByType(const Bytes& data)
{
    return LinkMessage(15).PutDword(0x20).PutByte(6).PutDword(1).PutByte(3).PutDword((_dword) data.size())
        .PutBytes(data).Get();
}

std::vector<SendCase> SendCases()
{
    // Longer than the 511 characters that ReportText sends. The lambda that uses it captures a
    // copy, because the cases outlive this function.
    const std::wstring longText(600, L'x');
    return {
        { "QueryISList", [](IIPC_Client& link) { link.QueryISList(6); }, LinkMessage(7, 6).PutByte(1).PutWord(0).Get() },
        { "QueryFSList", [](IIPC_Client& link) { link.QueryFSList(9); }, LinkMessage(9, 9).PutByte(1).PutWord(0).Get() },
        { "QuerySysInfo", [](IIPC_Client& link) { link.QuerySysInfo(5); }, LinkMessage(12, 5).Get() },
        { "QueryAvailableVersion", [](IIPC_Client& link) { link.QueryAvailableVersion(4); }, LinkMessage(22, 4).Get() },
        { "SendClientInfo", [](IIPC_Client& link) { link.SendClientInfo(9, 8, 7, 6, 5); }, ClientInfo(21, 9, 8, 7, 6, 5) },
        { "ReportText", [](IIPC_Client& link) { link.ReportText(L"hi"); }, LinkMessage(20).PutText(L"hi").Get() },
        { "ReportTextCutTo511", [longText](IIPC_Client& link) { link.ReportText(longText.c_str()); },
          LinkMessage(20).PutText(longText.substr(0, 511)).Get() },
        { "RelayOfNothingToAServer",
          [](IIPC_Client& link) { link.TransferToServer(&_TARGET, 6, 1, nullptr, 0, IPC_ROUTE_TO_SERVER); },
          RelayToServer("", 0) },
        { "RelayToAServer", [](IIPC_Client& link) { link.TransferToServer(&_TARGET, 6, 1, "abc", 3, 0); },
          RelayToServer("abc", 0) },
        { "RelayOfNothingByType",
          [](IIPC_Client& link) { link.TransferByServerType(0x20, 6, 1, nullptr, 0, IPC_ROUTE_BY_TYPE); },
          RelayByType("") },
        { "RelayByType", [](IIPC_Client& link) { link.TransferByServerType(0x20, 6, 1, "xyz!", 4, 3); },
          RelayByType("xyz!") },
    };
}

}

INSTANTIATE_TEST_SUITE_P(Requests, IPCLinkSendTest, ::testing::ValuesIn(SendCases()),
                         [](const ::testing::TestParamInfo<SendCase>& info) { return info.param.mName; });

TEST_F(IPCLinkConnectTest, RelaysOfNothingHaveTheirHeadersOnly)
{
    // 8 bytes of header, 19 of target, then 1 + 4 + 1 + 4 make 37. With a 4-byte type in place of
    // the 19-byte target the other form is 22.
    EXPECT_EQ(37u, RelayToServer("", 0).size());
    EXPECT_EQ(22u, RelayByType("").size());
    // A relay reuses its buffer, grown for a larger one.
    ConnectToServer();
    OnLink([](IIPC_Client& link) {
        // The longer relay goes first. If its length or its last bytes stayed in the reused
        // buffer, the second message would differ from a fresh "abc" relay.
        EXPECT_TRUE(link.TransferToServer(&_TARGET, 6, 1, "abcdef", 6, 0));
        EXPECT_TRUE(link.TransferToServer(&_TARGET, 6, 1, "abc", 3, 0));
    });
    EXPECT_EQ(RelayToServer("abc", 0), WaitForMessage(3));
}

// The processor's connects against the scripted lobby server and against a
// listening processor: the handshake, its failures, pings and replacements.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "tests/Support/LoopbackPorts.h"

#include <winsock2.h>

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// Views the frame in place without checking its length: it must hold a whole QLIPConnectReq, and
// the vector it came from must outlive the reference.
const QLIPConnectReq& AsConnectReq(const Bytes& frame)
{
    return *reinterpret_cast<const QLIPConnectReq*>(frame.data());
}

class QLIPConnectTest : public QLIPProcessorTest
{
protected:
    // Connects mClient to the scripted server with connectType; waits for the
    // result.
    void ConnectToServer(_dword connectType = QLIP_CONNECT_WITHOUT_QLUID)
    {
        // The count is taken before the connect, so the wait below also works for a second connect
        // in the same test, when mResults already holds earlier entries.
        const size_t before = mResults.size();
        ASSERT_TRUE(mClient->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &mResults,
                                                 connectType, nullptr));
        // A failed ASSERT leaves only this helper and not the test that called it, so a test that
        // goes on to index mResults has to check its size itself.
        ASSERT_TRUE(Pump([&] { return mResults.size() > before; }));
    }

    // Starts a connect whose result goes to results and waits until the
    // server has the request on its index-th connection.
    void ConnectAndWaitForRequest(size_t index, std::vector<ReportedResult>& results)
    {
        ASSERT_TRUE(mClient->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &results,
                                                 QLIP_CONNECT_WITHOUT_QLUID, nullptr));
        // The index is the number of connections the server already had: 0 for the first connect
        // of a test, 1 for the second. Exactly one frame is expected on it, the connect request.
        ASSERT_TRUE(Pump([&] { return Server().ReceivedOn(index).size() == 1; }));
    }

    // Must stay above mClient: members are initialised in the order of their declaration, and the
    // initialiser of mClient already uses the log.
    RecordingLog mLog;
    IQLIP* mClient = NewProcessor(7, mLog);
    std::vector<ReportedResult> mResults;
};

}

TEST_F(QLIPConnectTest, ConnectExchangesQLUIDsAndRecordsTheServer)
{
    const QLUID server = ServerQLUID(3, 5);
    Server().SetQLUID(server);
    ConnectToServer();
    ASSERT_EQ(1u, mResults.size());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, mResults[0].mResult.m_Result);
    EXPECT_TRUE(QLFC::IsSameQLUID(server, mResults[0].mQLUID));
    EXPECT_TRUE(mClient->IsConnected(server));
    EXPECT_EQ(1u, mClient->GetConnectionCount());
    EXPECT_EQ(1u, mClient->GetCreatedConnectionCount());
    // The request: type 1, no QLUID, the server as the client reached it.
    const std::vector<Bytes> frames = Server().Received();
    ASSERT_EQ(1u, frames.size());
    ASSERT_EQ(sizeof(QLIPConnectReq), frames[0].size());
    const QLIPConnectReq& request = AsConnectReq(frames[0]);
    // The answer is matched to its request by this cookie, so a request must not carry zero, the
    // value of an unset field.
    EXPECT_NE(0u, request.m_Cookie);
    EXPECT_EQ(QLIP_CONNECT_WITHOUT_QLUID, request.m_ConnectType);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(request.m_QLUID));
    EXPECT_EQ(Server().GetAddress().mIP, request.m_IP);
    EXPECT_EQ(Server().GetAddress().mPort, request.m_Port);
    // The announced address is the client's own as the server saw it.
    Address announced;
    Address local;
    mClient->GetAnnouncedAddressOf(&announced, server);
    mClient->GetLocalAddressOf(&local, server);
    EXPECT_EQ(local.mPort, announced.mPort);
    // 0x7F000001 is 127.0.0.1. The local port is chosen when the connection is made, so the port
    // can only be compared with what the client itself reports.
    EXPECT_EQ(0x7F000001u, announced.mIP);
    EXPECT_TRUE(mClient->FindConnectionByAddress(Server().GetAddress()));
}

TEST_F(QLIPConnectTest, ConnectWithQLUIDAnnouncesTheLocalOne)
{
    // Type 9 and id 1 pack into the second field as (9 << 16) | 1 = 589825, the number in the log
    // line below.
    const QLUID local = ServerQLUID(9, 1);
    // The local QLUID has to be set before the connect, because the request carries it.
    ASSERT_TRUE(mClient->ConfigLocalQLUID(local));
    EXPECT_TRUE(mLog.Has(L'I', L"ConfigLocalQLUID, QLUID:1-589825-0-0"));
    ConnectToServer(QLIP_CONNECT_WITH_QLUID);
    const std::vector<Bytes> frames = Server().Received();
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(QLIP_CONNECT_WITH_QLUID, AsConnectReq(frames[0]).m_ConnectType);
    EXPECT_TRUE(QLFC::IsSameQLUID(local, AsConnectReq(frames[0]).m_QLUID));
}

// How the server's answer ends a connect: the result reported, whether the
// connection is kept, and whether the server saw it closed.
struct AnswerCase
{
    const char* mName;
    ScriptedLobbyServer::Behaviour mBehaviour;
    // Used only by behaviours that send an answer. The row that closes instead reports a
    // disconnect although this says success.
    _dword mServerResult;
    bool mServerHasQLUID;
    _dword mReported;
    bool mKept;
    // True makes the test wait for the server to see a close. False means the close is not
    // checked, not that the connection must stay open.
    bool mClientCloses;
};

// QLIPConnectTest brings the client and its helpers, WithParamInterface brings GetParam; the plain
// TEST_F cases can then share the same base without taking a parameter.
class QLIPAnswerTest : public QLIPConnectTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(QLIPAnswerTest, ReportsAndKeepsWhatTheAnswerSays)
{
    const AnswerCase& answer = GetParam();
    Server().SetBehaviour(answer.mBehaviour);
    Server().SetResult(answer.mServerResult);
    // An empty QLUID in a successful answer gives the client nothing to record the connection
    // under. The SuccessWithoutQLUID row expects it to report E_QLIP_CONNECT_EXIST, keep no
    // connection and close.
    if (!answer.mServerHasQLUID)
        Server().SetQLUID(QLUID());
    ConnectToServer();
    ASSERT_EQ(1u, mResults.size());
    EXPECT_EQ(answer.mReported, mResults[0].mResult.m_Result);
    EXPECT_EQ(answer.mKept ? 1u : 0u, mClient->GetConnectionCount());
    if (answer.mClientCloses)
    {
        EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    }
    // A later connect is answered normally, and the first one was reported
    // once only.
    Server().SetBehaviour(ScriptedLobbyServer::_ANSWER);
    Server().SetResult(E_QLIP_SUCCESS);
    Server().SetQLUID(ServerQLUID(3, 2));
    ConnectToServer();
    // One result for each of the two connects. A late second report of the first would make this
    // three, or would end the wait in ConnectToServer too early and put the wrong result at the
    // back.
    EXPECT_EQ(2u, mResults.size());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, mResults.back().mResult.m_Result);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QLIPAnswerTest,
    ::testing::Values(AnswerCase{ "Accepted", ScriptedLobbyServer::_ANSWER, E_QLIP_SUCCESS, true, E_QLIP_SUCCESS, true, false },
                      AnswerCase{ "SuccessWithoutQLUID", ScriptedLobbyServer::_ANSWER, E_QLIP_SUCCESS, false,
                                  E_QLIP_CONNECT_EXIST, false, true },
                      AnswerCase{ "Rejected", ScriptedLobbyServer::_ANSWER, E_QLIP_SERVICEREJECT, true,
                                  E_QLIP_SERVICEREJECT, false, false },
                      AnswerCase{ "ClosedBeforeTheAnswer", ScriptedLobbyServer::_CLOSE, E_QLIP_SUCCESS, true,
                                  E_QLIP_DISCONNECT, false, false },
                      AnswerCase{ "OversizedAnswerReadAtItsOffsets", ScriptedLobbyServer::_OVERSIZED,
                                  E_QLIP_SUCCESS, true, E_QLIP_SUCCESS, true, false }),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.mName); });

TEST_F(QLIPConnectTest, AShortAnswerIsRefusedWithItsLengthAndTheConnectStaysPending)
{
    Server().SetBehaviour(ScriptedLobbyServer::_SHORT);
    ASSERT_TRUE(mClient->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &mResults,
                                             QLIP_CONNECT_WITHOUT_QLUID, nullptr));
    // The short answer produces no result to wait for, so the error in the log is the only sign
    // that the client has handled it. Without this wait the check for empty results below would
    // pass before the answer had even arrived.
    ASSERT_TRUE(Pump([&] { return mLog.Count(L'E', L"ProcessQLIPConnectRes, Bufferlen error") > 0; }));
    EXPECT_TRUE(mLog.Has(L'E', L"ProcessQLIPConnectRes, Bufferlen error, Expected Len:37, Actual Len:36"));
    EXPECT_TRUE(mResults.empty());
    // When the connection then closes, the waiting request hears it.
    Server().CloseLast();
    ASSERT_TRUE(Pump([&] { return !mResults.empty(); }));
    EXPECT_EQ((_dword) E_QLIP_DISCONNECT, mResults[0].mResult.m_Result);
}

TEST_F(QLIPConnectTest, AnAnswerCountsOnlyOnTheConnectionItsRequestOpened)
{
    // The silent server leaves both requests pending, so the test can write the answers itself and
    // choose which cookie goes on which connection.
    Server().SetBehaviour(ScriptedLobbyServer::_SILENT);
    std::vector<ReportedResult> first;
    ConnectAndWaitForRequest(0, first);
    ConnectAndWaitForRequest(1, mResults);
    const _dword firstCookie = AsConnectReq(Server().ReceivedOn(0)[0]).m_Cookie;
    const _dword secondCookie = AsConnectReq(Server().ReceivedOn(1)[0]).m_Cookie;
    ASSERT_NE(firstCookie, secondCookie);
    // Both answers carry the same QLUID and differ in cookie and announced port, 1 and 2. The port
    // found at the end therefore tells which answer was taken.
    const QLUID server = ServerQLUID(3, 7);
    // The first request's cookie on the second connection names nothing.
    ASSERT_TRUE(Server().Send(FrameBytes(MakeConnectRes(firstCookie, E_QLIP_SUCCESS, server, 0x7F000001, 1))));
    // This answer follows the wrong one on the same connection, and a stream keeps its order. Once
    // its result is in, the wrong one has been handled too, so an empty first really means it was
    // ignored.
    ASSERT_TRUE(Server().Send(FrameBytes(MakeConnectRes(secondCookie, E_QLIP_SUCCESS, server, 0x7F000001, 2))));
    ASSERT_TRUE(Pump([&] { return !mResults.empty(); }));
    ASSERT_EQ(1u, mResults.size());
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(1u, mClient->GetConnectionCount());
    Address announced;
    mClient->GetAnnouncedAddressOf(&announced, server);
    EXPECT_EQ(2, announced.mPort);
}

TEST_F(QLIPConnectTest, AFailedConnectReports101003AndItsCode)
{
    // ConnectWithCallback still returns true here: it only says that the attempt has started. The
    // failure comes later through the callback.
    ASSERT_TRUE(mClient->ConnectWithCallback(TestSupport::FreeLoopbackAddress(), RecordConnectResult, (_dword) &mResults,
                                             QLIP_CONNECT_WITHOUT_QLUID, nullptr));
    // Moves the test clock past the connecting timeout instead of waiting for it, and must come
    // after the connect so that the attempt is already running when the time jumps.
    Tessik::Clock::AdvanceTestClock(_CONNECTING_TIMEOUT);
    ASSERT_TRUE(Pump([&] { return !mResults.empty(); }));
    EXPECT_EQ((_dword) E_QLIP_NO_RESPONSE, mResults[0].mResult.m_Result);
    EXPECT_TRUE(mLog.Has(L'C', L"101003 OnNetlevelConnectFalse"));
}

TEST_F(QLIPConnectTest, APingReportsALatencyAndLeavesNoConnection)
{
    ASSERT_TRUE(mClient->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &mResults,
                                             QLIP_CONNECT_PING, nullptr));
    ASSERT_TRUE(Pump([&] { return !mResults.empty(); }));
    // The result field of a ping holds the latency, not a result code. The only value ruled out is
    // -1, which marks a failed ping; a latency of 0 on loopback is valid.
    EXPECT_NE((_dword) -1, mResults[0].mResult.m_Result);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mResults[0].mQLUID));
    EXPECT_EQ(0u, mClient->GetConnectionCount());
    EXPECT_EQ(1u, mLog.Count(L'I', L"OnNetlevelConnectOk, Ping Result:"));
    // The ping does open a connection, which the client closes again once it has its measurement.
    // No frame was sent on it, as the empty list below shows.
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    EXPECT_TRUE(Server().Received().empty());
}

TEST_F(QLIPConnectTest, AFailedPingReportsMinusOne)
{
    ASSERT_TRUE(mClient->ConnectWithCallback(TestSupport::FreeLoopbackAddress(), RecordConnectResult, (_dword) &mResults,
                                             QLIP_CONNECT_PING, nullptr));
    Tessik::Clock::AdvanceTestClock(_CONNECTING_TIMEOUT);
    ASSERT_TRUE(Pump([&] { return !mResults.empty(); }));
    // A ping reports -1 where a normal connect to a dead address reports E_QLIP_NO_RESPONSE, so
    // callers must know which connect type they asked for before they read the result.
    EXPECT_EQ((_dword) -1, mResults[0].mResult.m_Result);
    EXPECT_TRUE(mLog.Has(L'C', L"-1 OnNetlevelConnectFalse"));
}

TEST_F(QLIPConnectTest, APingToALiveConnectionKeepsItAndReportsThatItExists)
{
    const QLUID server = ServerQLUID(3, 5);
    Server().SetQLUID(server);
    ConnectToServer();
    // The call returns false and still reports through the callback. The second result is there
    // without a Pump, so the callback runs inside the call, and a caller must be ready for that.
    EXPECT_FALSE(mClient->ConnectWithCallback(Server().GetAddress(), RecordConnectResult, (_dword) &mResults,
                                              QLIP_CONNECT_PING, nullptr));
    ASSERT_EQ(2u, mResults.size());
    EXPECT_EQ((_dword) E_QLIP_CONNECT_EXIST, mResults[1].mResult.m_Result);
    EXPECT_TRUE(mClient->IsConnected(server));
    // Still one connection in total: the ping was refused before it opened another to the server.
    EXPECT_EQ(1u, Server().Connections());
}

TEST_F(QLIPConnectTest, AConnectToALiveConnectionClosesTheOldOne)
{
    ConnectToServer();
    ConnectToServer();
    EXPECT_EQ(1u, mLog.Count(L'W', L"CreateConnectReq, Connect already established. Close old connection"));
    // Connections counts those ever made and Closed those that ended: 2 made, 1 closed, which
    // leaves the single one the client still counts.
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    EXPECT_EQ(2u, Server().Connections());
    EXPECT_EQ(1u, mClient->GetConnectionCount());
}

// A listening processor, and clients that connect to it.
class QLIPListenTest : public QLIPProcessorTest
{
protected:
    // The QLUID and the connection processor are set before a test starts listening, so the first
    // accepted client already gets the right QLUID and is reported to mConnections.
    void SetUp() override
    {
        mListener = NewProcessor(_SERVER_SESSION, mListenLog);
        mListener->ConfigLocalQLUID(mListenerQLUID);
        mListener->RegConnProcessor(&mConnections);
    }

    // Hosts the listener's address in its listen group and returns it;
    // through Listen unless told otherwise.
    Address Host(bool listen = true)
    {
        // Port 0 lets the system pick a free port. The port actually bound is known only
        // afterwards, so it is read back through GetHostAddress.
        const Address loopback = { 0x7F000001, Address::_TYPE_TCP, 0 };
        if (listen)
            EXPECT_TRUE(mListener->Listen(loopback));
        else
            EXPECT_TRUE(SessionOf(mListener)->Host(loopback, 1));
        Address address;
        // Group 1 is where Listen puts its addresses, and the direct Host above uses the same
        // group, so one lookup serves both ways. The checks are EXPECT because a fatal ASSERT
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(SessionOf(mListener)->GetHostAddress(1, address));
        return address;
    }

    void ConnectClient(IQLIP* client, const Address& address, _dword connectType)
    {
        const size_t before = mResults.size();
        ASSERT_TRUE(client->ConnectWithCallback(address, RecordConnectResult, (_dword) &mResults, connectType,
                                                nullptr));
        ASSERT_TRUE(Pump([&] { return mResults.size() > before; }));
    }

    RecordingLog mListenLog;
    IQLIP* mListener = nullptr;
    QLUID mListenerQLUID = ServerQLUID(4, 1);
    RecordingProcessor mConnections;
    std::vector<ReportedResult> mResults;
};

TEST_F(QLIPListenTest, ListeningAcceptsAndTellsTheConnectionProcessor)
{
    RecordingLog log;
    IQLIP* client = NewProcessor(7, log);
    ConnectClient(client, Host(), QLIP_CONNECT_WITHOUT_QLUID);
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, mResults[0].mResult.m_Result);
    EXPECT_TRUE(QLFC::IsSameQLUID(mListenerQLUID, mResults[0].mQLUID));
    // The client's result and the listener's report arrive separately, so the first being there
    // does not mean the second is.
    ASSERT_TRUE(Pump([&] { return mConnections.mResults.size() == 1; }));
    EXPECT_EQ(QLIP_ORIGIN_ACCEPTED, mConnections.mResults[0].mResult.m_Origin);
    EXPECT_NE(0u, mConnections.mResults[0].mResult.m_Handle);
    EXPECT_EQ(1u, mListener->GetConnectionCount());
    // The local QLUID is (4 << 16) | 1 = 262145 in its second field. The remote one is all zeros
    // because this client connected without a QLUID.
    EXPECT_TRUE(mListenLog.Has(L'W', L"ProcessQLIPConnectReq, Recv Connect Result:101001 Local: 1-262145-0-0 "
                                     L"Remote: 0-0-0-0"));
    EXPECT_EQ(1u, mListenLog.Count(L'I', L"Listen, Listen Port:tcp://127.0.0.1:"));
}

TEST_F(QLIPListenTest, AConnectReqWhileNotListeningIsRejectedAndClosed)
{
    RecordingLog log;
    IQLIP* client = NewProcessor(7, log);
    // Host(false) opens the address at the session alone. The client can then connect to it, but
    // the processor does not count itself as listening and turns the request down.
    ConnectClient(client, Host(false), QLIP_CONNECT_WITHOUT_QLUID);
    EXPECT_EQ((_dword) E_QLIP_SERVICEREJECT, mResults[0].mResult.m_Result);
    EXPECT_EQ(0u, mListener->GetConnectionCount());
    EXPECT_EQ(0u, client->GetConnectionCount());
    // The rejected client keeps no record of the connection, and the session below it must let go
    // of it as well.
    EXPECT_TRUE(Pump([&] { return SessionOf(client)->GetEstablishedConnectionNumber() == 0; }));
}

TEST_F(QLIPListenTest, ASecondConnectionWithTheSameQLUIDReplacesTheFirst)
{
    const Address address = Host();
    const QLUID shared = ServerQLUID(6, 6);
    RecordingLog firstLog;
    RecordingLog secondLog;
    IQLIP* first = NewProcessor(7, firstLog);
    IQLIP* second = NewProcessor(8, secondLog);
    first->ConfigLocalQLUID(shared);
    second->ConfigLocalQLUID(shared);
    // The order matters: ConnectClient waits for the first client's result, so the first one
    // already holds the QLUID when the second asks for it.
    ConnectClient(first, address, QLIP_CONNECT_WITH_QLUID);
    ConnectClient(second, address, QLIP_CONNECT_WITH_QLUID);
    ASSERT_TRUE(Pump([&] { return mConnections.mResults.size() == 2; }));
    EXPECT_EQ(QLIP_ORIGIN_ACCEPTED, mConnections.mResults[0].mResult.m_Origin);
    // The replacement is told apart only by its origin. The QLUID is the same, so a connection
    // processor that ignores the origin would take it for an ordinary new connection.
    EXPECT_EQ(QLIP_ORIGIN_REPLACED, mConnections.mResults[1].mResult.m_Origin);
    EXPECT_TRUE(QLFC::IsSameQLUID(shared, mConnections.mResults[1].mQLUID));
    EXPECT_EQ(1u, mListener->GetConnectionCount());
    EXPECT_EQ(1u, mListenLog.Count(L'W', L"ProcessQLIPConnectReq, the QLUID connection already exist."));
    // The QLUID now names the second connection.
    Address remote;
    Address secondLocal;
    mListener->GetRemoteAddressOf(&remote, shared);
    second->GetLocalAddressOf(&secondLocal, mListenerQLUID);
    EXPECT_EQ(secondLocal.mPort, remote.mPort);
}

TEST_F(QLIPListenTest, CloseListenOfTheLastAddressEndsListening)
{
    const Address address = TestSupport::FreeLoopbackAddress();
    const std::wstring text = L"tcp://127.0.0.1:" + std::to_wstring(address.mPort);
    EXPECT_TRUE(mListener->Listen(address));
    // Listening twice on one address succeeds but is not counted: a single CloseListen ends it,
    // and the next one returns false.
    EXPECT_TRUE(mListener->Listen(address));
    EXPECT_TRUE(mListenLog.Has(L'I', L"Listen, The port(" + text + L") has been opened in this QLIPProcess."));
    EXPECT_TRUE(mListener->CloseListen(address));
    EXPECT_FALSE(mListener->CloseListen(address));
    EXPECT_TRUE(mListenLog.Has(L'I', L"[QLIP][CloseListen] Close Listen Port:" + text));
    Address hosted;
    EXPECT_FALSE(SessionOf(mListener)->GetHostAddress(1, hosted));
    // Not listening any more: a client is rejected.
    EXPECT_TRUE(SessionOf(mListener)->Host(address, 1));
    RecordingLog log;
    ConnectClient(NewProcessor(7, log), address, QLIP_CONNECT_WITHOUT_QLUID);
    EXPECT_EQ((_dword) E_QLIP_SERVICEREJECT, mResults[0].mResult.m_Result);
}

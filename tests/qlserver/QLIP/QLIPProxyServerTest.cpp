// A listening processor as a proxy server: who may hand it proxied packets
// and proxy announcements, and what it relays. The scripted server plays
// its peers over connections it opens to the processor.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/LoopbackPorts.h"

#include <set>

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// The frames sent and the registered processor must share this type, or no packet would reach
// mProcessor.
const _byte _TYPE = 9;
const _dword _PROXY_SESSION = 7;

class QLIPProxyServerTest : public QLIPProcessorTest
{
protected:
    // The local QLUID and all three processors are in place before Listen, so no peer can connect
    // before its packets and reports have somewhere to go.
    void SetUp() override
    {
        mProxy->ConfigLocalQLUID(mLocal);
        mProxy->RegProtoProcessor(&mProcessor);
        mProxy->RegConnProcessor(&mConnections);
        mProxy->RegDisconnProcessor(&mDisconnections);
        ASSERT_TRUE(mProxy->Listen(mAddress));
    }

    // A connection of the scripted server to the processor that has sent
    // nothing yet; returns its index at the server.
    size_t Open()
    {
        // The server numbers its connections in the order they are opened, so the count before
        // connecting is the index of the new one.
        const size_t index = Server().Connections();
        EXPECT_TRUE(Server().Connect(mAddress, _PROXY_SESSION));
        EXPECT_TRUE(Pump([&] { return Server().Connections() == index + 1; }));
        return index;
    }

    // The same, announced with connectType and qluid and answered.
    size_t Join(_byte connectType, const QLUID& qluid)
    {
        const size_t index = Open();
        // The cookie is the index plus one, so the first connection sends 1 and no connection
        // sends 0.
        EXPECT_TRUE(Server().SendOn(index, ConnectReqFrame((_dword) index + 1, connectType, qluid)));
        // Waits for exactly one frame, which is the answer. Tests that look at relayed frames rely
        // on it: the answer is at position 0 and the first relayed frame at position 1.
        EXPECT_TRUE(Pump([&] { return Server().ReceivedOn(index).size() == 1; }));
        return index;
    }

    // Sends frame on the index-th connection, then a WrapperReq that the
    // processor delivers; returns once that one is in.
    void SendThenMark(size_t index, const Bytes& frame)
    {
        // The count is taken before sending because the list may already end with the marker of an
        // earlier call, which would otherwise end the wait at once.
        const size_t before = mProcessor.mPackets.size();
        ASSERT_TRUE(Server().SendOn(index, frame));
        // Both frames travel over the same connection and are handled in order, so once the marker
        // is in, the frame before it has been dealt with, even if it was refused without an
        // answer. The connection must be accepted already, or the marker would not be delivered. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(Server().SendOn(index, WrapperFrame(_TYPE, 1, "marker")));
        ASSERT_TRUE(Pump([&] { return mProcessor.mPackets.size() > before &&
                                      mProcessor.mPackets.back().mPayload == "marker"; }));
    }

    // Counts over all packets since the start of the test, so a packet refused later shows as a
    // count that has not grown.
    size_t Delivered(const Bytes& payload) const
    {
        size_t count = 0;
        for (const RecordingProcessor::Packet& packet : mProcessor.mPackets)
            count += packet.mPayload == payload ? 1 : 0;
        return count;
    }

    // The log has to be declared before mProxy: members are initialised in the order of their
    // declaration, and NewProcessor is given the log.
    RecordingLog mLog;
    IQLIP* mProxy = NewProcessor(_PROXY_SESSION, mLog);
    Address mAddress = TestSupport::FreeLoopbackAddress();
    QLUID mLocal = ServerQLUID(5, 1);
    QLUID mFirst = ServerQLUID(6, 1);
    QLUID mSecond = ServerQLUID(6, 2);
    // In the proxy tests this one never connects itself; it is only named in frames as a server
    // behind a proxy.
    QLUID mFar = ServerQLUID(7, 1);
    RecordingProcessor mProcessor{ _TYPE };
    RecordingProcessor mConnections;
    RecordingProcessor mDisconnections;
};

}

TEST_F(QLIPProxyServerTest, APeerWithoutQLUIDMayNeitherProxyNorAnnounce)
{
    const size_t anonymous = Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
    // The frame is refused, but the connection survives: SendThenMark still gets its marker
    // through.
    SendThenMark(anonymous, ProxyWrapperFrame(_TYPE, mFar, mLocal, "forged"));
    EXPECT_EQ(0u, Delivered("forged"));
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, source may not proxy. SessionID:7, ConnectID:"));
    SendThenMark(anonymous, SyncProxyFrame(QLIP_SYNC_ADD, { mFar }));
    EXPECT_FALSE(mProxy->HasProxy(mFar));
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPSyncProxyReq, source has no QLUID. SessionID:7, ConnectionID:"));
    // Its own packets arrive by handle.
    EXPECT_NE(0u, mProcessor.mPackets.back().mHandle);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mProcessor.mPackets.back().mSource));
}

TEST_F(QLIPProxyServerTest, AnAcceptedPeerWithQLUIDProxiesOnlyWhileWeListen)
{
    const size_t peer = Join(QLIP_CONNECT_WITH_QLUID, mFirst);
    // Accepted with a QLUID, the peer may pass on packets from others. The packet is delivered
    // with mFar as its source, the origin named in the frame, and not with mFirst, which handed it
    // over.
    SendThenMark(peer, ProxyWrapperFrame(_TYPE, mFar, mLocal, "proxied"));
    ASSERT_EQ(1u, Delivered("proxied"));
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mProcessor.mPackets[0].mSource));
    // Closing the listener leaves the accepted connection open, and its own packets still arrive.
    // Only the right to proxy ends.
    ASSERT_TRUE(mProxy->CloseListen(mAddress));
    SendThenMark(peer, ProxyWrapperFrame(_TYPE, mFar, mLocal, "proxied"));
    // Still the one packet from before closing the listener; the second was refused.
    EXPECT_EQ(1u, Delivered("proxied"));
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, source may not proxy."));
}

TEST_F(QLIPProxyServerTest, AServerBehindTwoProxiesStaysReachableUntilBothWithdraw)
{
    const size_t first = Join(QLIP_CONNECT_WITH_QLUID, mFirst);
    const size_t second = Join(QLIP_CONNECT_WITH_QLUID, mSecond);
    // Read after both joins, so that the reports of the two peers themselves are not taken for the
    // report about mFar.
    const size_t accepted = mConnections.mResults.size();
    SendThenMark(first, SyncProxyFrame(QLIP_SYNC_ADD, { mFar }));
    SendThenMark(second, SyncProxyFrame(QLIP_SYNC_ADD, { mFar }));
    // Two announcements of mFar give one report: the second proxy only adds another way to a
    // server that is already reachable.
    ASSERT_EQ(accepted + 1, mConnections.mResults.size());
    EXPECT_EQ(QLIP_ORIGIN_PROXY, mConnections.mResults.back().mResult.m_Origin);
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mConnections.mResults.back().mQLUID));
    // One of two ways is withdrawn. The second proxy still leads to mFar, so nothing is reported
    // yet; the disconnection comes when the last way goes.
    SendThenMark(first, SyncProxyFrame(QLIP_SYNC_REMOVE, { mFar }));
    EXPECT_TRUE(mProxy->HasProxy(mFar));
    EXPECT_TRUE(mDisconnections.mDisconnects.empty());
    SendThenMark(second, SyncProxyFrame(QLIP_SYNC_REMOVE, { mFar }));
    EXPECT_FALSE(mProxy->HasProxy(mFar));
    ASSERT_EQ(1u, mDisconnections.mDisconnects.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mDisconnections.mDisconnects[0].first));
    EXPECT_EQ((_dword) QLIP_REASON_NO_PROXY, mDisconnections.mDisconnects[0].second);
}

TEST_F(QLIPProxyServerTest, AListeningServerRelaysFramesUnchanged)
{
    const size_t first = Join(QLIP_CONNECT_WITH_QLUID, mFirst);
    const size_t second = Join(QLIP_CONNECT_WITH_QLUID, mSecond);
    // Directly connected destination.
    const Bytes direct = ProxyWrapperFrame(_TYPE, mFirst, mSecond, "direct");
    ASSERT_TRUE(Server().SendOn(first, direct));
    // Frame 0 on this connection is the answer to its connect request and frame 1 the relayed
    // packet, which must equal the sent one byte for byte.
    ASSERT_TRUE(Pump([&] { return Server().ReceivedOn(second).size() == 2; }));
    EXPECT_EQ(direct, Server().ReceivedOn(second)[1]);
    // A destination behind a proxy goes to that proxy.
    SendThenMark(first, SyncProxyFrame(QLIP_SYNC_ADD, { mFar }));
    const Bytes behind = ProxyWrapperFrame(_TYPE, mSecond, mFar, "behind");
    ASSERT_TRUE(Server().SendOn(second, behind));
    // Two frames again, the connect answer and the relayed packet: the announcement sent on this
    // connection got no answer of its own.
    ASSERT_TRUE(Pump([&] { return Server().ReceivedOn(first).size() == 2; }));
    EXPECT_EQ(behind, Server().ReceivedOn(first)[1]);
    // Nowhere to go.
    SendThenMark(first, ProxyWrapperFrame(_TYPE, mFirst, ServerQLUID(9, 9), "lost"));
    EXPECT_TRUE(mLog.Has(L'W', L"ProcessQLIPProxyWrapperReq, Can't access to 1-589833-0-0 and no proxy exist"));
    // Not listening any more: nothing is relayed.
    ASSERT_TRUE(mProxy->CloseListen(mAddress));
    SendThenMark(first, direct);
    // The destination here is another server, and the log line differs from the one for packets
    // addressed to the processor itself, which says that the source may not proxy.
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, not a proxy."));
    // Still the connect answer and the one packet relayed while listening.
    EXPECT_EQ(2u, Server().ReceivedOn(second).size());
}

// A second connect request on an accepted connection is refused and the
// connection closed; its record goes with it, so that a later peer on the
// same connection id is accepted.
TEST_F(QLIPProxyServerTest, ARepeatedConnectRequestForgetsTheConnectionAndANewPeerConnects)
{
    const size_t first = Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
    ASSERT_EQ(1u, mConnections.mResults.size());
    // A peer without QLUID is known by its handle alone, so this is kept to recognise it when its
    // removal is reported.
    const _dword handle = mConnections.mResults[0].mResult.m_Handle;
    ASSERT_TRUE(Server().SendOn(first, ConnectReqFrame(9, QLIP_CONNECT_WITHOUT_QLUID, QLUID())));
    ASSERT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    // Frame 0 is the acceptance of the first request, frame 1 the refusal of the second.
    const QLIPConnectRes& refusal = *reinterpret_cast<const QLIPConnectRes*>(Server().ReceivedOn(first)[1].data());
    EXPECT_EQ((_dword) E_QLIP_QLUID_CONFLICT, refusal.m_Result);
    EXPECT_EQ(0u, mProxy->GetConnectionCount());
    // The removal of a connection without QLUID is reported by handle in mDeleted; one with a
    // QLUID goes to mDisconnects instead.
    ASSERT_TRUE(Pump([&] { return mDisconnections.mDeleted.size() == 1; }));
    EXPECT_EQ(handle, mDisconnections.mDeleted[0]);
    for (_dword round = 0; round < 3; round++)
    {
        const size_t next = Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
        const QLIPConnectRes& answer = *reinterpret_cast<const QLIPConnectRes*>(Server().ReceivedOn(next)[0].data());
        EXPECT_EQ((_dword) E_QLIP_SUCCESS, answer.m_Result) << "round " << round;
        EXPECT_EQ(1u, mProxy->GetConnectionCount());
        Server().CloseLast();
        // The record must be gone before the next round, which expects to count only its own
        // connection.
        ASSERT_TRUE(Pump([&] { return mProxy->GetConnectionCount() == 0; }));
    }
}

// A connect request with a QLUID on a connection that is recorded already is
// refused: the record that goes is the connection's own, reported once as
// any closed connection's is, and a record of another connection stays.
struct RepeatedConnectCase
{
    const char* mName;
    bool mRecordedWithQLUID;   // the first request announced mFirst (else no QLUID)
    bool mOtherPeerHasSecond;  // another connection holds mSecond
    // Two frame makers share this signature, so the same test runs for both forms of the request.
    Bytes (*mFrame)(_dword cookie, _byte connectType, const QLUID& requester);
    bool mAnnouncesFirst;      // the repeated request announces mFirst (else mSecond)
};

class QLIPRepeatedConnectTest : public QLIPProxyServerTest, public ::testing::WithParamInterface<RepeatedConnectCase>
{
};

TEST_P(QLIPRepeatedConnectTest, IsRefusedAndTheRecordItRemovesIsReportedOnce)
{
    const RepeatedConnectCase& repeated = GetParam();
    // The first request decides how the removal is reported later: by QLUID if it announced one,
    // else by handle.
    const size_t peer = repeated.mRecordedWithQLUID ? Join(QLIP_CONNECT_WITH_QLUID, mFirst)
                                                    : Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
    ASSERT_TRUE(Pump([&] { return mConnections.mResults.size() == 1; }));
    const _dword handle = mConnections.mResults[0].mResult.m_Handle;
    if (repeated.mOtherPeerHasSecond)
        Join(QLIP_CONNECT_WITH_QLUID, mSecond);
    // The number of records that must survive the refusal: 1 when another peer holds mSecond, else
    // 0.
    const _dword others = repeated.mOtherPeerHasSecond ? 1 : 0;
    ASSERT_EQ(1 + others, mProxy->GetConnectionCount());

    const QLUID announced = repeated.mAnnouncesFirst ? mFirst : mSecond;
    // The announced QLUID may be the connection's own, that of another connection, or one that is
    // free. All of them are refused, because the connection is recorded already.
    ASSERT_TRUE(Server().SendOn(peer, repeated.mFrame(9, QLIP_CONNECT_WITH_QLUID, announced)));
    ASSERT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    // The acceptance of the first request and a single refusal; a second refusal would make it
    // three.
    EXPECT_EQ(2u, Server().ReceivedOn(peer).size()) << "one refusal";
    EXPECT_EQ(others, mProxy->GetConnectionCount());
    EXPECT_FALSE(mProxy->IsConnected(mFirst));
    // When the refused request named the QLUID of another connection, that connection must keep
    // its record. Otherwise mSecond must not have been taken over by the refused peer.
    EXPECT_EQ(repeated.mOtherPeerHasSecond, (bool) mProxy->IsConnected(mSecond));
    // The record is removed once, although both the refusal and the closing of the connection
    // could lead to its removal.
    EXPECT_EQ(1u, mLog.Count(L'W', L"ImpDeleteConnection, QLIP Disconnects. Remote IP:tcp://127.0.0.1:"));
    if (repeated.mRecordedWithQLUID)
    {
        ASSERT_EQ(1u, mDisconnections.mDisconnects.size());
        EXPECT_TRUE(QLFC::IsSameQLUID(mFirst, mDisconnections.mDisconnects[0].first));
        EXPECT_EQ((_dword) QLIP_REASON_CLOSED, mDisconnections.mDisconnects[0].second);
        EXPECT_TRUE(mDisconnections.mDeleted.empty());
    }
    else
    {
        EXPECT_EQ(std::vector<_dword>{ handle }, mDisconnections.mDeleted);
        EXPECT_TRUE(mDisconnections.mDisconnects.empty());
    }
    // One report for the first request and one for the other peer if there is one. The repeated
    // request adds none.
    EXPECT_EQ(1 + others, mConnections.mResults.size()) << "nothing accepted or replaced";

    // The listener goes on accepting.
    const QLUID next = ServerQLUID(6, 9);
    const size_t joined = Join(QLIP_CONNECT_WITH_QLUID, next);
    const QLIPConnectRes& answer = *reinterpret_cast<const QLIPConnectRes*>(Server().ReceivedOn(joined)[0].data());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, answer.m_Result);
    EXPECT_TRUE(mProxy->IsConnected(next));
    // The refused connection is gone and the new one has taken its place in the count, so the
    // number is the same as before the refusal.
    EXPECT_EQ(1 + others, mProxy->GetConnectionCount());
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(
    Requests, QLIPRepeatedConnectTest,
    ::testing::Values(RepeatedConnectCase{ "QLIPWithAnotherQLUID", true, false, ConnectReqFrame, false },
                      RepeatedConnectCase{ "QLIPWithItsOwnQLUID", true, false, ConnectReqFrame, true },
                      RepeatedConnectCase{ "QLIPWithTheQLUIDOfAnotherConnection", true, true, ConnectReqFrame, false },
                      RepeatedConnectCase{ "QLIPOnAConnectionWithoutQLUID", false, false, ConnectReqFrame, false },
                      RepeatedConnectCase{ "DT2WithAnotherQLUID", true, false, DT2Connect, false },
                      RepeatedConnectCase{ "DT2OnAConnectionWithoutQLUID", false, false, DT2Connect, false }),
    [](const ::testing::TestParamInfo<RepeatedConnectCase>& info) { return std::string(info.param.mName); });

// Frames that came in the same packet behind a refused connect request: the
// refusal closed the connection, so none of them is processed there, and the
// connection leaves nothing behind for the next peer given its id.
struct FrameBehindRefusalCase
{
    const char* mName;
    // A plain function pointer, so the lambdas in the table below can't capture anything; whatever
    // they need from the fixture arrives through the two arguments.
    Bytes (*mFrame)(const QLUID& local, const QLUID& other);
    wchar_t mLevel;        // of mLine
    const wchar_t* mLine;  // what the frame would log if it were processed there; null: nothing
};

class QLIPFrameBehindRefusalTest : public QLIPProxyServerTest,
                                   public ::testing::WithParamInterface<FrameBehindRefusalCase>
{
protected:
    enum
    {
        // Enough rounds for the session to give out a connection id a second time. The test checks
        // that this really happened.
        _ROUNDS = 20,
    };
};

TEST_P(QLIPFrameBehindRefusalTest, IsNotProcessedAndTheNextPeerIsAccepted)
{
    const FrameBehindRefusalCase& behind = GetParam();
    // The first request is accepted, the second is refused as a repeated one, and the third frame
    // is the one under test. It is found behind a connection that the refusal has just closed.
    const std::vector<Bytes> frames = { ConnectReqFrame(1, QLIP_CONNECT_WITHOUT_QLUID, QLUID()),
                                        ConnectReqFrame(2, QLIP_CONNECT_WITHOUT_QLUID, QLUID()),
                                        behind.mFrame(mLocal, mFar) };
    std::vector<size_t> peers;
    std::set<_dword> ids;
    for (size_t round = 0; round < _ROUNDS; round++)
    {
        const size_t peer = Open();
        peers.push_back(peer);
        // The session has no other connection at this point, because each round ends by waiting
        // until the closed one is forgotten, so the first connection is the one just opened.
        ids.insert(SessionOf(mProxy)->GetFirstConnection());
        // All three frames must arrive in one packet. Sent one by one, the last could come after
        // the connection had closed and would never be read.
        ASSERT_TRUE(Server().SendTogetherOn(peer, frames));
        ASSERT_TRUE(Pump([&] { return Server().Closed() == round + 1; }));
        const std::vector<Bytes> answers = Server().ReceivedOn(peer);
        // Stops the test before answer 0 is read from an empty list.
        ASSERT_FALSE(answers.empty()) << "round " << round;
        EXPECT_EQ((_dword) E_QLIP_SUCCESS, reinterpret_cast<const QLIPConnectRes*>(answers[0].data())->m_Result)
            << "round " << round;
        // The session forgets the closed connection at its next tick, so the
        // next peer may be given its id.
        Tessik::Clock::AdvanceTestClock(1);
        ASSERT_TRUE(Pump([&] { return SessionOf(mProxy)->GetFirstConnection() == 0; })) << "round " << round;
    }
    // A set keeps each id once, so fewer than 20 entries after 20 rounds means that at least one
    // id came back. Without that, nothing here would show what a closed connection leaves to its
    // successor.
    ASSERT_LT(ids.size(), (size_t) _ROUNDS) << "the rounds must meet a connection id given out again";
    // Its answer comes behind whatever the rounds left waiting.
    const size_t last = Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
    const QLIPConnectRes& answer = *reinterpret_cast<const QLIPConnectRes*>(Server().ReceivedOn(last)[0].data());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, answer.m_Result);
    // A third answer would mean that the frame behind the refusal was processed after all.
    for (size_t peer : peers)
        EXPECT_EQ(2u, Server().ReceivedOn(peer).size()) << "an accept and a refusal for peer " << peer;
    // Two requests in each of 20 rounds and the one of the last peer make 41. A connect request
    // processed behind a refusal would raise the number.
    EXPECT_EQ(2u * _ROUNDS + 1, mLog.Count(L'W', L"ProcessQLIPConnectReq, Recv Connect Result:"));
    // Cases without a line of their own rest on the other checks: the number of answers, of logged
    // connect requests and of reports.
    if (behind.mLine != nullptr)
    {
        EXPECT_EQ(0u, mLog.Count(behind.mLevel, behind.mLine));
    }

    // Every record was reported once, and only the last peer's is left.
    ASSERT_EQ(_ROUNDS + 1u, mConnections.mResults.size()) << "only the first request of each round is accepted";
    std::vector<_dword> handles;
    for (const ReportedResult& accepted : mConnections.mResults)
        handles.push_back(accepted.mResult.m_Handle);
    // The handles of all accepted peers except the last, in the order they were accepted. A handle
    // that is missing, reported twice or out of order makes the lists differ.
    EXPECT_EQ(std::vector<_dword>(handles.begin(), handles.end() - 1), mDisconnections.mDeleted);
    EXPECT_EQ((size_t) _ROUNDS, mLog.Count(L'W', L"ImpDeleteConnection, QLIP Disconnects."));
    EXPECT_EQ(1u, mProxy->GetConnectionCount());
    Server().CloseLast();
    // Once the last peer closes as well, the accepted and the deleted handles must match
    // completely, 21 of each.
    ASSERT_TRUE(Pump([&] { return mDisconnections.mDeleted.size() == _ROUNDS + 1u; }));
    EXPECT_EQ(handles, mDisconnections.mDeleted);
    EXPECT_EQ(0u, mProxy->GetConnectionCount());
}

// The level counts only together with a line; where the line is null it is never looked at.
INSTANTIATE_TEST_SUITE_P(
    Frames, QLIPFrameBehindRefusalTest,
    ::testing::Values(
        FrameBehindRefusalCase{ "DT1Connect",
                                [](const QLUID&, const QLUID&) { return DT1Connect(3, QLIP_CONNECT_WITHOUT_QLUID); },
                                L'T', L"[Log]QLIP-User Connected QLUIDDT1" },
        FrameBehindRefusalCase{
            "QLIPConnect",
            [](const QLUID&, const QLUID&) { return ConnectReqFrame(3, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); }, L'W',
            nullptr },
        FrameBehindRefusalCase{
            "QLIPConnectWithQLUID",
            [](const QLUID&, const QLUID& other) { return ConnectReqFrame(3, QLIP_CONNECT_WITH_QLUID, other); }, L'W',
            nullptr },
        FrameBehindRefusalCase{
            "DT2Anonymous",
            [](const QLUID&, const QLUID&) { return DT2Connect(3, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); }, L'T',
            nullptr },
        FrameBehindRefusalCase{
            "DT2WithQLUID",
            [](const QLUID&, const QLUID& other) { return DT2Connect(3, QLIP_CONNECT_WITH_QLUID, other); }, L'T',
            nullptr },
        FrameBehindRefusalCase{ "ConnectAnswer",
                                [](const QLUID&, const QLUID& other) {
                                    // An answer instead of a request, sent to the side that
                                    // accepted the connection and asked for nothing.
                                    return FrameBytes(MakeConnectRes(3, E_QLIP_SUCCESS, other, 0x7F000001, 1));
                                },
                                L'W', nullptr },
        FrameBehindRefusalCase{ "Wrapper", [](const QLUID&, const QLUID&) { return WrapperFrame(_TYPE, 1, "behind"); },
                                L'E', L"ProcessQLIPWrapperReq, source is not exsit." },
        FrameBehindRefusalCase{
            "ProxyWrapper",
            [](const QLUID& local, const QLUID& other) { return ProxyWrapperFrame(_TYPE, other, local, "behind"); },
            L'E', L"ProcessQLIPProxyWrapperReq, source is not exsit." },
        FrameBehindRefusalCase{
            "SyncProxy", [](const QLUID&, const QLUID& other) { return SyncProxyFrame(QLIP_SYNC_ADD, { other }); },
            L'E', L"ProcessQLIPSyncProxyReq, source is not exsit." },
        FrameBehindRefusalCase{ "DT1Wrapper",
                                [](const QLUID&, const QLUID&) { return DT1WrapperFrame(_TYPE, "behind"); }, L'T',
                                L"[QLIP][ProcessQLIPWrapperReqDT1] source ID is not exsit" },
        FrameBehindRefusalCase{
            "DT2Wrapper", [](const QLUID&, const QLUID& other) { return DT2WrapperFrame(_TYPE, other, "behind"); },
            L'T', L"[QLIP][ProcessQLIPWrapperReqDT2] source ID is not exsit" }),
    [](const ::testing::TestParamInfo<FrameBehindRefusalCase>& info) { return std::string(info.param.mName); });

// A connect request whose peer closed before it was answered: the answer
// cannot be sent, so the request is neither recorded nor reported, and the
// close finds nothing to report either.
struct UnanswerableConnectCase
{
    const char* mName;
    // The requester is ignored by the cases that connect without a QLUID.
    Bytes (*mFrame)(const QLUID& requester);
};

class QLIPUnanswerableConnectTest : public QLIPProxyServerTest,
                                    public ::testing::WithParamInterface<UnanswerableConnectCase>
{
};

TEST_P(QLIPUnanswerableConnectTest, LeavesNoRecordAndNoReport)
{
    const size_t peer = Open();
    // The id is read while this peer is the only connection; later a second one joins and the
    // first could be either.
    const _dword connection = SessionOf(mProxy)->GetFirstConnection();
    ASSERT_TRUE(Server().SendOn(peer, GetParam().mFrame(mFar)));
    // The peer closes before the test pumps, so the processor has not seen the request yet when
    // the connection goes.
    Server().CloseLast();
    // The request and the close wait together for the pump.
    ASSERT_TRUE(TestSupport::WaitFor([&] {
        return SessionOf(mProxy)->GetConnectionPhase(connection) == Tessik::INetworkSession::_PHASE_CLOSED;
    }));
    // Its answer comes behind the request and the close.
    const size_t next = Join(QLIP_CONNECT_WITHOUT_QLUID, QLUID());
    const QLIPConnectRes& answer = *reinterpret_cast<const QLIPConnectRes*>(Server().ReceivedOn(next)[0].data());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, answer.m_Result);
    EXPECT_EQ(1u, mConnections.mResults.size()) << "only the next peer is accepted";
    // Both lists are checked because a removal would be reported in one or the other, depending on
    // whether the request carried a QLUID.
    EXPECT_TRUE(mDisconnections.mDeleted.empty());
    EXPECT_TRUE(mDisconnections.mDisconnects.empty());
    // A record made and then taken back would leave this line in the log, even if nobody had been
    // told of it.
    EXPECT_EQ(0u, mLog.Count(L'W', L"ImpDeleteConnection"));
    EXPECT_EQ(1u, mProxy->GetConnectionCount());
}

// All forms of the request, with and without a QLUID, have to end the same way, whichever function
// handles them.
INSTANTIATE_TEST_SUITE_P(
    Requests, QLIPUnanswerableConnectTest,
    ::testing::Values(
        UnanswerableConnectCase{ "DT1", [](const QLUID&) { return DT1Connect(3, QLIP_CONNECT_WITHOUT_QLUID); } },
        UnanswerableConnectCase{ "QLIPAnonymous",
                                 [](const QLUID&) { return ConnectReqFrame(3, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); } },
        UnanswerableConnectCase{
            "QLIPWithQLUID",
            [](const QLUID& requester) { return ConnectReqFrame(3, QLIP_CONNECT_WITH_QLUID, requester); } },
        UnanswerableConnectCase{ "DT2Anonymous",
                                 [](const QLUID&) { return DT2Connect(3, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); } },
        UnanswerableConnectCase{
            "DT2WithQLUID", [](const QLUID& requester) { return DT2Connect(3, QLIP_CONNECT_WITH_QLUID, requester); } }),
    [](const ::testing::TestParamInfo<UnanswerableConnectCase>& info) { return std::string(info.param.mName); });

// Service packets between a processor and the scripted server: sends by QLUID
// and by handle, deliveries, proxies announced by the server, closes and
// disconnects.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// The packet type that mProcessor registers for; frames of this type are also the markers that
// tests send last.
const _byte _TYPE = 9;

// Each test starts with one live connection to the scripted server, its handle in mHandle and its
// connect result already recorded in mProcessor and mConnections. Counts of results in the tests
// therefore begin at one, not zero.
class QLIPRoutingTest : public QLIPProcessorTest
{
protected:
    // Everything that the connect answer depends on comes before Connect: the server's QLUID, the
    // client's own QLUID and the processors. A processor registered later would miss the result
    // that the tests read.
    void SetUp() override
    {
        Server().SetQLUID(mServer);
        if (mConfigureLocal)
            mClient->ConfigLocalQLUID(mLocal);
        mClient->RegProtoProcessor(&mProcessor);
        mClient->RegConnProcessor(&mConnections);
        mClient->RegDisconnProcessor(&mDisconnections);
        // Zero only says that the request was accepted. The outcome arrives through the processors
        // while Pump runs, and carries 77 back as the user value.
        EXPECT_EQ(0u, mClient->Connect(Server().GetAddress(), _TYPE, 0, 77, QLIP_CONNECT_WITHOUT_QLUID, nullptr));
        // A fatal failure in SetUp keeps the test body from running, and the next line needs the
        // first result to exist.
        ASSERT_TRUE(Pump([&] { return mProcessor.mResults.size() == 1; }));
        mHandle = mProcessor.mResults[0].mResult.m_Handle;
    }

    // Sends frame from the server and waits until condition holds.
    void FromServer(const Bytes& frame, const std::function<bool()>& condition)
    {
        // ASSERT macros need a void function and return from this helper alone, so after a failure
        // the calling test still goes on.
        ASSERT_TRUE(Server().Send(frame));
        ASSERT_TRUE(Pump(condition));
    }

    // The frames the server received after the connect request.
    std::vector<Bytes> Sent()
    {
        // Works on a copy, so it can be called on every pass of a Pump condition. Erasing the
        // first frame needs at least one, which holds because SetUp waited for the answer to the
        // connect request.
        std::vector<Bytes> frames = Server().Received();
        frames.erase(frames.begin());
        return frames;
    }

    // Members are initialised in declaration order, so the log has to stand before mClient, whose
    // initialiser hands it to NewProcessor.
    RecordingLog mLog;
    // The 7 is the session id that some refusal lines print as SessionID:7.
    IQLIP* mClient = NewProcessor(7, mLog);
    // Logged as 1-196609-0-0, because 3 * 65536 + 1 = 196609. mFar, made from 3 and 2, is logged
    // as 1-196610-0-0.
    QLUID mServer = ServerQLUID(3, 1);
    QLUID mLocal = ServerQLUID(8, 8);
    // A server that the client never connects to directly; it can be reached only once mServer
    // announces it.
    QLUID mFar = ServerQLUID(3, 2);
    RecordingProcessor mProcessor{ _TYPE };
    RecordingProcessor mConnections;
    RecordingProcessor mDisconnections;
    // The only handle in use, so tests take mHandle + 1 or mHandle + 5 as handles that do not
    // exist.
    _dword mHandle = 0;
    bool mConfigureLocal = true;
};

// A client that has no QLUID of its own yet.
class QLIPUnnamedClientTest : public QLIPRoutingTest
{
protected:
    // The constructor body runs before SetUp, which reads the flag, so the client connects without
    // ConfigLocalQLUID.
    QLIPUnnamedClientTest() { mConfigureLocal = false; }
};

// A connect request that the server sends on the live connection.
struct LiveConnectCase
{
    const char* mName;
    // A function rather than the bytes, so a frame is built only when its test runs. The lambdas
    // in the table capture nothing and therefore convert to this pointer.
    Bytes (*mMake)();
};

class QLIPLiveConnectTest : public QLIPRoutingTest, public ::testing::WithParamInterface<LiveConnectCase>
{
};

// A set QLUID that differs from those of the fixture: 0x30009 is 3 * 65536 + 9, while the server
// has 3 * 65536 + 1. The remaining fields stay zero.
QLUID Requester()
{
    QLUID qluid = {};
    qluid.m_Field1 = 1;
    qluid.m_Field2 = 0x30009;
    return qluid;
}

}

TEST_F(QLIPRoutingTest, TheConnectResultNamesTheRequestAndItsHandle)
{
    // Index 0 is the result that SetUp waited for; the test itself makes no call on the client.
    const ConnectResult& result = mProcessor.mResults[0].mResult;
    EXPECT_EQ(QLIP_ORIGIN_ANSWERED, result.m_Origin);
    EXPECT_EQ(QLIP_CONNECT_WITHOUT_QLUID, result.m_ConnectType);
    EXPECT_NE(0u, result.m_Handle);
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, result.m_Result);
    EXPECT_EQ(77u, result.m_User);
    // The connection processor hears it too.
    ASSERT_EQ(1u, mConnections.mResults.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mServer, mConnections.mResults[0].mQLUID));
}

TEST_F(QLIPRoutingTest, SendsByQLUIDAtOnceOrBufferedAndByHandle)
{
    // The last argument chooses between sending at once (0) and buffering (1).
    EXPECT_TRUE(mClient->SendDataTo(mServer, "now", 3, _TYPE, 4, 0));
    EXPECT_TRUE(mClient->SendDataTo(mServer, "later", 5, _TYPE, 4, 1));
    // A send by handle takes no buffering argument; 2 and 3 are the type and version that the
    // third expected frame carries.
    EXPECT_TRUE(mClient->SendData(mHandle, "handle", 6, 2, 3));
    // Past the session's flush interval, whatever else flushes the buffer.
    Tessik::Clock::AdvanceTestClock(1000);
    ASSERT_TRUE(Pump([&] { return Sent().size() == 3; }));
    // The frames must arrive in the order of the calls, so the send by handle may not overtake the
    // buffered "later".
    const std::vector<Bytes> frames = Sent();
    EXPECT_EQ(WrapperFrame(_TYPE, 4, "now"), frames[0]);
    EXPECT_EQ(WrapperFrame(_TYPE, 4, "later"), frames[1]);
    EXPECT_EQ(WrapperFrame(2, 3, "handle"), frames[2]);
}

TEST_F(QLIPRoutingTest, SendsThatCannotBeMadeFailWithTheirLine)
{
    // An unset QLUID is refused before any lookup of a connection, with a line that names it as
    // 0-0-0-0.
    EXPECT_FALSE(mClient->SendDataTo(QLUID(), "x", 1, _TYPE, 1, 0));
    EXPECT_TRUE(mLog.Has(L'E', L"SendData, Destination QLUID:0-0-0-0"));
    EXPECT_FALSE(mClient->SendDataTo(mFar, "x", 1, _TYPE, 1, 0));
    EXPECT_TRUE(mLog.Has(L'E', L"SendData, Can't access to 1-196610-0-0 and no proxy exists"));
    // The same destination fails again with the flag on, but now on the proxy path, which logs
    // under SendProxyData and ends in "exist" instead of "exists".
    mClient->SetUseProxy(1);
    EXPECT_FALSE(mClient->SendDataTo(mFar, "x", 1, _TYPE, 1, 0));
    EXPECT_TRUE(mLog.Has(L'E', L"SendProxyData, Can't access to 1-196610-0-0 and no proxy exist"));
    EXPECT_FALSE(mClient->SendData(0, "x", 1, _TYPE, 1));
    EXPECT_TRUE(mLog.Has(L'E', L"SendData, Handle: 0"));
    // Handle 0 and an unknown handle have different lines. The two spaces before NotExist belong
    // to the expected text.
    EXPECT_FALSE(mClient->SendData(mHandle + 1, "x", 1, _TYPE, 1));
    EXPECT_TRUE(mLog.Has(L'E', L"SendData, Handle:" + std::to_wstring(mHandle + 1) + L"  NotExist"));
}

// Who hears a received WrapperReq of a type, with the processors registered.
struct DeliveryCase
{
    const char* mName;
    _byte mFrameType;
    // Whether a second processor, of type 0, is registered to take types that have no processor of
    // their own.
    bool mFallback;
    // Counts the tested frame only; the marker that follows it is added in the comparison.
    int mToTyped;
    int mToFallback;
    // Null when the frame finds a processor and no error line is checked.
    const wchar_t* mError;
};

class QLIPDeliveryTest : public QLIPRoutingTest, public ::testing::WithParamInterface<DeliveryCase>
{
};

TEST_P(QLIPDeliveryTest, AWrapperReachesTheProcessorOfItsTypeElseTheFallback)
{
    const DeliveryCase& delivery = GetParam();
    // Type 0 is what makes this processor the fallback, not the order of registration.
    RecordingProcessor fallback(0);
    if (delivery.mFallback)
        mClient->RegProtoProcessor(&fallback);
    ASSERT_TRUE(Server().Send(WrapperFrame(delivery.mFrameType, 6, "payload")));
    // A frame of the own type follows: once it is in, the first one was
    // handled.
    FromServer(WrapperFrame(_TYPE, 6, "marker"), [&] { return !mProcessor.mPackets.empty() &&
                                                            mProcessor.mPackets.back().mPayload == "marker"; });
    // The extra one is the marker, which goes to the typed processor in every case.
    EXPECT_EQ(delivery.mToTyped + 1, (int) mProcessor.mPackets.size());
    EXPECT_EQ(delivery.mToFallback, (int) fallback.mPackets.size());
    // When nobody took the tested frame, this is the marker. It has the same source and version 6,
    // so those two checks hold for it as well, while the payload check is left out.
    const RecordingProcessor::Packet& packet =
        delivery.mToFallback > 0 ? fallback.mPackets[0] : mProcessor.mPackets[0];
    EXPECT_TRUE(QLFC::IsSameQLUID(mServer, packet.mSource));
    EXPECT_EQ(6u, packet.mVersion);
    if (delivery.mToTyped + delivery.mToFallback > 0)
    {
        EXPECT_EQ("payload", packet.mPayload);
    }
    if (delivery.mError != nullptr)
    {
        EXPECT_TRUE(mLog.Has(L'E', delivery.mError));
    }
}

// The first case registers a fallback too and expects it to hear nothing: a matching type wins.
// Type 4 has no processor, so it goes to the fallback or, without one, to the error line.
INSTANTIATE_TEST_SUITE_P(
    Types, QLIPDeliveryTest,
    ::testing::Values(DeliveryCase{ "OwnType", _TYPE, true, 1, 0, nullptr },
                      DeliveryCase{ "OtherTypeToTheFallback", 4, true, 0, 1, nullptr },
                      DeliveryCase{ "OtherTypeWithoutFallback", 4, false, 0, 0,
                                    L"ProcessQLIPWrapperReq, no processor match(type:4)" }),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.mName); });

TEST_F(QLIPRoutingTest, AWrapperOfTheWrongLengthIsDropped)
{
    // The frame is 13 bytes of header plus 3 of payload, 16 in all. The appended byte makes 17
    // without changing the length stated inside, hence the two numbers in the log line.
    Bytes frame = WrapperFrame(_TYPE, 1, "abc");
    frame += 'x';
    ASSERT_TRUE(Server().Send(frame));
    FromServer(WrapperFrame(_TYPE, 1, "marker"), [&] { return !mProcessor.mPackets.empty(); });
    // The one packet is the marker. Its arrival also shows that the connection survives a
    // malformed frame.
    EXPECT_EQ(1u, mProcessor.mPackets.size());
    EXPECT_TRUE(mLog.Has(L'E', L"ProcessQLIPWrapperReq, Bufferlen error, Expected Len:16, Actual Len:17"));
}

TEST_F(QLIPRoutingTest, AServerAnnouncedAsProxyCarriesTrafficUntilItWithdraws)
{
    // The second result is the announced server; the first came from the connect in SetUp.
    FromServer(SyncProxyFrame(QLIP_SYNC_ADD, { mFar }), [&] { return mConnections.mResults.size() == 2; });
    const ReportedResult& reachable = mConnections.mResults[1];
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, reachable.mQLUID));
    EXPECT_EQ(QLIP_ORIGIN_PROXY, reachable.mResult.m_Origin);
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, reachable.mResult.m_Result);
    // A server behind a proxy is reachable but not connected, and the two queries must keep these
    // apart.
    EXPECT_TRUE(mClient->HasProxy(mFar));
    EXPECT_FALSE(mClient->IsConnected(mFar));
    EXPECT_TRUE(mLog.Has(L'I', L"ProcessQLIPSyncProxyReq, ChangeType:0, Server QLUID:1-196610-0-0"));
    // Through the proxy, with the use-proxy flag only.
    EXPECT_FALSE(mClient->SendDataTo(mFar, "far", 3, _TYPE, 1, 0));
    mClient->SetUseProxy(1);
    EXPECT_TRUE(mClient->SendDataTo(mFar, "far", 3, _TYPE, 1, 0));
    ASSERT_TRUE(Pump([&] { return Sent().size() == 1; }));
    // The proxy frame carries both ends, the client as source and the far server as destination,
    // because the connection it travels on identifies neither the final receiver nor, to that
    // receiver, the sender.
    EXPECT_EQ(ProxyWrapperFrame(_TYPE, mLocal, mFar, "far"), Sent()[0]);
    // 54 bytes stand before the 3 bytes of "far", against 13 in a plain wrapper.
    EXPECT_EQ(57u, Sent()[0].size());
    // A second announcement changes nothing; a withdrawal ends it.
    ASSERT_TRUE(Server().Send(SyncProxyFrame(QLIP_SYNC_ADD, { mFar })));
    // The withdrawal follows the repeated announcement on the same connection. Once it has taken
    // effect the repetition was handled too, so a result count still at two proves that it was not
    // reported.
    FromServer(SyncProxyFrame(QLIP_SYNC_REMOVE, { mFar }), [&] { return !mDisconnections.mDisconnects.empty(); });
    EXPECT_EQ(2u, mConnections.mResults.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mDisconnections.mDisconnects[0].first));
    EXPECT_EQ((_dword) QLIP_REASON_NO_PROXY, mDisconnections.mDisconnects[0].second);
    EXPECT_FALSE(mClient->HasProxy(mFar));
}

TEST_F(QLIPRoutingTest, AProxiedPacketForUsArrivesWithItsSource)
{
    FromServer(ProxyWrapperFrame(_TYPE, mFar, mLocal, "via"), [&] { return !mProcessor.mPackets.empty(); });
    // The source comes from the frame: it is mFar, although the packet came over the connection to
    // mServer.
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mProcessor.mPackets[0].mSource));
    EXPECT_EQ("via", mProcessor.mPackets[0].mPayload);
}

TEST_F(QLIPRoutingTest, AClientRelaysNothing)
{
    // The destination is neither this client nor a server it knows, so only relaying could take
    // the packet further.
    ASSERT_TRUE(Server().Send(ProxyWrapperFrame(_TYPE, mFar, ServerQLUID(3, 9), "relay?")));
    FromServer(WrapperFrame(_TYPE, 1, "marker"), [&] { return !mProcessor.mPackets.empty(); });
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, not a proxy."));
    // Checked after the marker is in, when the packet before it has been handled; neither a
    // relayed frame nor a reply may have gone out by then.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(QLIPRoutingTest, AClosedServerIsLostWithTheServersBehindIt)
{
    FromServer(SyncProxyFrame(QLIP_SYNC_ADD, { mFar }), [&] { return mConnections.mResults.size() == 2; });
    Server().CloseLast();
    ASSERT_TRUE(Pump([&] { return mDisconnections.mDisconnects.size() == 2; }));
    // Order matters here: the servers reached through the connection are reported first, with the
    // no-proxy reason, and the connection's own server last, as closed.
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mDisconnections.mDisconnects[0].first));
    EXPECT_EQ((_dword) QLIP_REASON_NO_PROXY, mDisconnections.mDisconnects[0].second);
    EXPECT_TRUE(QLFC::IsSameQLUID(mServer, mDisconnections.mDisconnects[1].first));
    EXPECT_EQ((_dword) QLIP_REASON_CLOSED, mDisconnections.mDisconnects[1].second);
    EXPECT_EQ(0u, mClient->GetConnectionCount());
    // The lost connection leaves the live count but is still counted as deleted at this point.
    EXPECT_EQ(1u, mClient->GetDeletedConnectionCount());
    // The expected text stops after "Reason ", so the test does not depend on the reason code that
    // follows.
    EXPECT_EQ(1u, mLog.Count(L'W', L"ImpDeleteConnection, QLIP Disconnects. Remote IP:tcp://127.0.0.1:" +
                                       std::to_wstring(Server().GetAddress().mPort) + L" Reason "));
    EXPECT_TRUE(mLog.Has(L'I', L"ImpDeleteConnection, Remove server QLUID:1-196610-0-0"));
}

TEST_F(QLIPRoutingTest, DisconnectByQLUIDClosesAndDropsItsProxies)
{
    FromServer(SyncProxyFrame(QLIP_SYNC_ADD, { mFar }), [&] { return mConnections.mResults.size() == 2; });
    mClient->DisconnectQLUID(mServer);
    // These checks need no Pump: the disconnect, its log lines and the report for mFar are
    // complete when the call returns. Only the server's view of the close has to be waited for.
    EXPECT_TRUE(mLog.Has(L'I', L"Disconnect, DisConnect: QLUID:1-196609-0-0"));
    EXPECT_TRUE(mLog.Has(L'I', L"Disconnect, remove the server QLUID:1-196610-0-0 without proxy"));
    ASSERT_EQ(1u, mDisconnections.mDisconnects.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mFar, mDisconnections.mDisconnects[0].first));
    EXPECT_FALSE(mClient->IsConnected(mServer));
    // Pumping also gives a late report the chance to arrive before the count is checked again.
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    // Closed quietly: no connection-deleted report of our own.
    EXPECT_EQ(1u, mDisconnections.mDisconnects.size());
}

TEST_F(QLIPRoutingTest, DisconnectsOfNothingSayWhy)
{
    // Four targets that match no connection: handle zero, an unknown handle, an unset QLUID and a
    // QLUID reachable by nobody. Each has its own line, and the live connection must survive them
    // all.
    mClient->Disconnect(0);
    mClient->Disconnect(mHandle + 5);
    mClient->DisconnectQLUID(QLUID());
    mClient->DisconnectQLUID(mFar);
    EXPECT_TRUE(mLog.Has(L'E', L"Disconnect, Handle: 0"));
    EXPECT_TRUE(mLog.Has(L'E', L"Disconnect, Handle:" + std::to_wstring(mHandle + 5) + L" doesn't exist"));
    EXPECT_TRUE(mLog.Has(L'E', L"Disconnect, QLUID:0-0-0-0"));
    EXPECT_TRUE(mLog.Has(L'E', L"Disconnect, QLUID:1-196610-0-0 doesn't exist."));
    EXPECT_EQ(1u, mClient->GetConnectionCount());
    // A valid handle afterwards shows that the refused calls left the connection usable for a
    // normal disconnect.
    mClient->Disconnect(mHandle);
    EXPECT_TRUE(mLog.Has(L'I', L"Disconnect, DisConnect: Handle:" + std::to_wstring(mHandle)));
    EXPECT_EQ(0u, mClient->GetConnectionCount());
}

TEST_F(QLIPRoutingTest, SyncProxiesTellsTheDestinationWhichServersItReaches)
{
    // An empty list counts as success but sends nothing; only two frames are expected from the
    // three successful calls.
    EXPECT_TRUE(mClient->SyncProxies(nullptr, 0, QLIP_SYNC_ADD, mServer, 0));
    const std::vector<QLUID> servers = { mFar, ServerQLUID(3, 4) };
    EXPECT_TRUE(mClient->SyncProxies(servers.data(), 2, QLIP_SYNC_ADD, mServer, 0));
    // With an unset destination QLUID the handle picks the connection. The calls above do the
    // reverse and pass handle 0.
    EXPECT_TRUE(mClient->SyncProxies(servers.data(), 1, QLIP_SYNC_REMOVE, QLUID(), mHandle));
    EXPECT_FALSE(mClient->SyncProxies(servers.data(), 1, QLIP_SYNC_ADD, mFar, 0));
    EXPECT_TRUE(mLog.Has(L'E', L"SyncProxies, Can't access to 1-196610-0-0"));
    EXPECT_FALSE(mClient->SyncProxies(servers.data(), 1, QLIP_SYNC_ADD, QLUID(), mHandle + 1));
    EXPECT_TRUE(mLog.Has(L'E', L"SyncProxies, Can't access to handle"));
    ASSERT_TRUE(Pump([&] { return Sent().size() == 2; }));
    EXPECT_EQ(SyncProxyFrame(QLIP_SYNC_ADD, servers), Sent()[0]);
    EXPECT_EQ(SyncProxyFrame(QLIP_SYNC_REMOVE, { mFar }), Sent()[1]);
}

// The client refuses a connect request (it does not listen) and closes the
// connection: the connection must be forgotten and its loss reported, so
// that its user can connect again.
TEST_P(QLIPLiveConnectTest, IsRefusedAndTheConnectionIsLost)
{
    ASSERT_TRUE(Server().Send(GetParam().mMake()));
    // Waits for a first report and then requires exactly one, so a close that is reported twice
    // fails the test.
    ASSERT_TRUE(Pump([&] { return !mDisconnections.mDisconnects.empty(); }));
    ASSERT_EQ(1u, mDisconnections.mDisconnects.size());
    EXPECT_TRUE(QLFC::IsSameQLUID(mServer, mDisconnections.mDisconnects[0].first));
    EXPECT_EQ((_dword) QLIP_REASON_CLOSED, mDisconnections.mDisconnects[0].second);
    EXPECT_EQ(0u, mClient->GetConnectionCount());
    EXPECT_FALSE(mClient->IsConnected(mServer));
    EXPECT_EQ(1u, mLog.Count(L'W', L"ImpDeleteConnection, QLIP Disconnects. Remote IP:tcp://127.0.0.1:"));
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    // The refusal answers the server once.
    ASSERT_EQ(1u, Sent().size());
}

// All four must end alike, whatever the request type or framing. The 9 in the third is a connect
// type outside the known ones and has nothing to do with _TYPE.
INSTANTIATE_TEST_SUITE_P(
    Requests, QLIPLiveConnectTest,
    ::testing::Values(
        LiveConnectCase{ "WithoutQLUID", [] { return ConnectReqFrame(5, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); } },
        LiveConnectCase{ "WithQLUID", [] { return ConnectReqFrame(5, QLIP_CONNECT_WITH_QLUID, Requester()); } },
        LiveConnectCase{ "OfUnknownType", [] { return ConnectReqFrame(5, 9, Requester()); } },
        LiveConnectCase{ "InTheSecondOlderFraming",
                         [] { return DT2Connect(5, QLIP_CONNECT_WITHOUT_QLUID, QLUID()); } }),
    [](const ::testing::TestParamInfo<LiveConnectCase>& info) { return std::string(info.param.mName); });

TEST_F(QLIPRoutingTest, AProxiedPacketWithAnUnsetSourceIsRefused)
{
    // The destination is the client's own QLUID, so only the unset source can cause the refusal.
    ASSERT_TRUE(Server().Send(ProxyWrapperFrame(_TYPE, QLUID(), mLocal, "unnamed")));
    FromServer(WrapperFrame(_TYPE, 1, "marker"), [&] { return !mProcessor.mPackets.empty(); });
    ASSERT_EQ(1u, mProcessor.mPackets.size());
    EXPECT_EQ("marker", mProcessor.mPackets[0].mPayload);
    // The text ends at ConnectID because the number after it is not fixed by the test.
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, source or destination QLUID unset. SessionID:7, "
                                   L"ConnectID:"));
}

// Without a QLUID of its own, a packet addressed to the unset QLUID is no
// packet for it.
TEST_F(QLIPUnnamedClientTest, AProxiedPacketForTheUnsetQLUIDIsRefused)
{
    // Here the source is set and the destination is not. A mere comparison with the client's own
    // QLUID, unset as well, would take the packet as addressed to it.
    ASSERT_TRUE(Server().Send(ProxyWrapperFrame(_TYPE, mServer, QLUID(), "down")));
    FromServer(WrapperFrame(_TYPE, 1, "marker"), [&] { return !mProcessor.mPackets.empty(); });
    ASSERT_EQ(1u, mProcessor.mPackets.size());
    EXPECT_EQ("marker", mProcessor.mPackets[0].mPayload);
    EXPECT_EQ(1u, mLog.Count(L'E', L"ProcessQLIPProxyWrapperReq, source or destination QLUID unset."));
}

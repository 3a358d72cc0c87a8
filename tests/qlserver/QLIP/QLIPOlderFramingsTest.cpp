// The older framings DT1 and DT2 at a listening processor: their connect
// requests and answers, their service packets both ways and their limits,
// and frames cut short, which must never be read past their end.
#include "tests/qlserver/Support/QLIPTestFixture.h"

#include "Protocol/QLIPFrames.h"
#include "Protocol/QLIPOlderFrames.h"
#include "Source/Common/Threads/Lock.h"
#include "qlserver/clienthelper/QLIP/QLIPProcessor.h"
#include "tests/Support/LoopbackPorts.h"

using namespace QLFC::QLIP;
using QLFC::QLUID;
using Tessik::Address;

namespace
{

// The processor type that mProcessor is registered for. Wrappers with another type must not reach
// it.
const _byte _TYPE = 9;
const _dword _LISTEN_SESSION = 7;

// The class tells the framings apart, 0 for DT1 and 1 for DT2. The kind is 2 for a connect answer
// and 3 for a wrapper.
DTHeader Header(_byte frameClass, _byte kind)
{
    return DTHeader{ frameClass, kind, 1, 0 };
}

template <typename Frame>
Bytes OlderWrapper(_byte frameClass, _byte type, const Bytes& payload, int totalChange = 0)
{
    // The total counts the fixed fields and the payload. A totalChange other than 0 makes it
    // disagree with the real length: "wrong" with 1 announces sizeof(frame) + 6 bytes while the
    // frame has sizeof(frame) + 5.
    Frame frame = {};
    frame.m_Header = Header(frameClass, 3);
    frame.m_ProcessorType = type;
    frame.m_Version = 5;
    frame.m_Total = (_word) (sizeof(frame) + payload.size() + totalChange);
    return FrameBytes(frame) + payload;
}

class QLIPOlderFramingsTest : public QLIPProcessorTest
{
protected:
    void SetUp() override
    {
        // Sets up the listener but does not open its address. Each test calls Listen, or hosts the
        // address directly when it needs a processor that is not listening.
        mListener->ConfigLocalQLUID(mLocal);
        mListener->RegProtoProcessor(&mProcessor);
        mListener->RegConnProcessor(&mConnections);
    }

    // A connection of the scripted server that sends request; returns the
    // processor's answer.
    Bytes Join(const Bytes& request)
    {
        // Connections are numbered from 0, so the count before the connect is the index of the new
        // one. This lets a test join several peers one after another.
        const size_t index = Server().Connections();
        EXPECT_TRUE(Server().Connect(mAddress, _LISTEN_SESSION));
        EXPECT_TRUE(Pump([&] { return Server().Connections() == index + 1; }));
        EXPECT_TRUE(Server().SendOn(index, request));
        EXPECT_TRUE(Pump([&] { return Server().ReceivedOn(index).size() == 1; }));
        const std::vector<Bytes> answers = Server().ReceivedOn(index);
        // The checks above do not stop the function, so without an answer it returns an empty
        // frame. The caller must check the size before it casts the bytes.
        return answers.empty() ? Bytes() : answers[0];
    }

    void Listen() { ASSERT_TRUE(mListener->Listen(mAddress)); }

    // Declared before mListener, whose initialiser uses it; members are initialised in the order
    // of their declaration.
    RecordingLog mLog;
    IQLIP* mListener = NewProcessor(_LISTEN_SESSION, mLog);
    Address mAddress = TestSupport::FreeLoopbackAddress();
    // The low 16 bits of 0x10002 are 2, and that is the id a DT1 accept shows for the server. A
    // DT2 answer carries the whole QLUID.
    QLUID mLocal = ServerQLUID(5, 0x10002);
    RecordingProcessor mProcessor{ _TYPE };
    RecordingProcessor mConnections;
};

}

TEST_F(QLIPOlderFramingsTest, ADT1PeerIsAcceptedAndSpeaksWithinItsLimit)
{
    Listen();
    const Bytes answer = Join(DT1Connect(41, QLIP_CONNECT_WITHOUT_QLUID));
    ASSERT_EQ((size_t) QLIP_DT1_ACCEPT_SIZE, answer.size());
    const DT1ConnectRes& accept = *reinterpret_cast<const DT1ConnectRes*>(answer.data());
    EXPECT_EQ(0, accept.m_Header.m_Class);
    EXPECT_EQ(2, accept.m_Header.m_Kind);
    EXPECT_EQ(1u, accept.m_Header.m_One);
    EXPECT_EQ(QLIP_DT1_ACCEPT_SIZE, accept.m_Total);
    EXPECT_EQ(41u, accept.m_Cookie);
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, accept.m_Result);
    EXPECT_EQ(QLIP_DT1_OWN_END, accept.m_Server.m_End);
    EXPECT_EQ(2, accept.m_Server.m_ID);
    EXPECT_EQ(QLIP_DT1_PEER_END, accept.m_Peer.m_End);
    EXPECT_NE(0u, accept.m_Peer.m_Value);
    ASSERT_TRUE(Pump([&] { return mConnections.mResults.size() == 1; }));
    // Copied out, since its handle is used for the rest of the test to address this peer.
    const ConnectResult result = mConnections.mResults[0].mResult;
    EXPECT_EQ(QLIP_ORIGIN_ACCEPTED, result.m_Origin);
    EXPECT_EQ(QLIP_CONNECT_WITHOUT_QLUID, result.m_ConnectType);
    EXPECT_TRUE(mLog.Has(L'T', L"[Log]QLIP-User Connected QLUIDDT1:1-3-2-" + std::to_wstring(accept.m_Peer.m_Value) +
                                   L" \r\n"));
    Address announced;
    mListener->GetAnnouncedAddress(&announced, result.m_Handle);
    EXPECT_EQ(4321, announced.mPort);
    // 994 payload bytes make the largest frame, 1024 bytes; 995 are refused.
    const Bytes payload(994, 'p');
    // The fixed part of a DT1 wrapper takes 30 bytes: 994 + 30 = 1024 just fits, 995 + 30 = 1025
    // does not. The refused packet must leave nothing on the wire, so the frame received next is
    // the one with 994.
    EXPECT_TRUE(mListener->SendData(result.m_Handle, payload.data(), 994, _TYPE, 6));
    EXPECT_FALSE(mListener->SendData(result.m_Handle, (payload + "q").data(), 995, _TYPE, 6));
    EXPECT_TRUE(mLog.Has(L'T', L"[Error]QLIP-Over Max Size"));
    ASSERT_TRUE(Pump([&] { return Server().ReceivedOn(0).size() == 2; }));
    const Bytes sent = Server().ReceivedOn(0)[1];
    ASSERT_EQ(1024u, sent.size());
    const DT1WrapperReq& wrapper = *reinterpret_cast<const DT1WrapperReq*>(sent.data());
    EXPECT_EQ(3, wrapper.m_Header.m_Kind);
    EXPECT_EQ(_TYPE, wrapper.m_ProcessorType);
    EXPECT_EQ(6u, wrapper.m_Version);
    EXPECT_EQ(1024, wrapper.m_Total);
    // The value given to the peer in the accept is its address in this framing: wrappers sent to
    // it must carry the same value.
    EXPECT_EQ(accept.m_Peer.m_Value, wrapper.m_To.m_Value);
    EXPECT_EQ(payload, sent.substr(QLIP_DT1_WRAPPER_OVERHEAD));
    // Its packets reach the processor of their type by handle.
    ASSERT_TRUE(Server().Send(OlderWrapper<DT1WrapperReq>(0, _TYPE, "dt1")));
    ASSERT_TRUE(Pump([&] { return !mProcessor.mPackets.empty(); }));
    EXPECT_EQ(result.m_Handle, mProcessor.mPackets[0].mHandle);
    EXPECT_EQ("dt1", mProcessor.mPackets[0].mPayload);
    EXPECT_EQ(5u, mProcessor.mPackets[0].mVersion);
    EXPECT_TRUE(mLog.Has(L'T', L"[QLIP][ProcessQLIPWrapperReqDT1] send data to processor(type:9)\r\n"));
}

// How a DT1 connect request is answered: the size of the answer and its result.
struct DT1ConnectCase
{
    const char* mName;
    bool mListening;
    _byte mConnectType;
    size_t mAnswerSize;
    _dword mResult;
    // True makes the test wait until the server sees the connection closed. False leaves it
    // unchecked.
    bool mClosed;
};

class QLIPDT1ConnectTest : public QLIPOlderFramingsTest, public ::testing::WithParamInterface<DT1ConnectCase>
{
};

TEST_P(QLIPDT1ConnectTest, AnswersWithItsResult)
{
    const DT1ConnectCase& connect = GetParam();
    // Without Listen the address is still hosted at the session, so the peer can connect and gets
    // a reject instead of failing to connect at all.
    if (connect.mListening)
        Listen();
    else
        ASSERT_TRUE(SessionOf(mListener)->Host(mAddress, 1));
    const Bytes answer = Join(DT1Connect(7, connect.mConnectType));
    ASSERT_EQ(connect.mAnswerSize, answer.size());
    _dword result = 0;
    // The result starts at byte 34, so an answer needs 38 bytes to hold all four of its bytes. A
    // shorter reject has only three, and the missing top byte stays 0 from the initialisation.
    // This reads results below 0x1000000 correctly. The size was checked above, so the unsigned
    // subtraction cannot wrap.
    memcpy(&result, answer.data() + offsetof(DT1ConnectRes, m_Result), answer.size() - 34 < 4 ? 3 : 4);
    EXPECT_EQ(connect.mResult, result);
    // Only an accepted request may leave a record with the listener; both kinds of reject must
    // leave none.
    EXPECT_EQ(connect.mResult == E_QLIP_SUCCESS ? 1u : 0u, mListener->GetConnectionCount());
    if (connect.mClosed)
    {
        EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, QLIPDT1ConnectTest,
    ::testing::Values(DT1ConnectCase{ "Accepted", true, 1, QLIP_DT1_ACCEPT_SIZE, E_QLIP_SUCCESS, false },
                      DT1ConnectCase{ "NotListening", false, 1, QLIP_DT1_REJECT_SIZE, E_QLIP_SERVICEREJECT, false },
                      DT1ConnectCase{ "UnknownType", true, 4, QLIP_DT1_REJECT_SIZE, E_QLIP_UNKNOWN_GENTYPE, true }),
    [](const ::testing::TestParamInfo<DT1ConnectCase>& info) { return std::string(info.param.mName); });

TEST_F(QLIPOlderFramingsTest, ADT2PeerIsAcceptedAndItsTotalMustBeTheFramesLength)
{
    Listen();
    // The request carries an empty QLUID, so the listener knows this peer only by its handle. That
    // is why the log shows 0-0-0-0 and the sends below go by handle.
    const Bytes answer = Join(DT2Connect(42, QLIP_CONNECT_WITHOUT_QLUID, QLUID()));
    ASSERT_EQ((size_t) QLIP_DT2_CONNECT_RES_SIZE, answer.size());
    const DT2ConnectRes& accept = *reinterpret_cast<const DT2ConnectRes*>(answer.data());
    EXPECT_EQ(1, accept.m_Header.m_Class);
    EXPECT_EQ(2, accept.m_Header.m_Kind);
    EXPECT_TRUE(QLFC::IsSameQLUID(mLocal, accept.m_Local));
    EXPECT_EQ(QLIP_DT2_CONNECT_RES_SIZE, accept.m_Total);
    EXPECT_EQ(42u, accept.m_Cookie);
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, accept.m_Result);
    EXPECT_EQ(0x7F000001u, accept.m_RequesterAddress.mIP);
    ASSERT_TRUE(Pump([&] { return mConnections.mResults.size() == 1; }));
    const _dword handle = mConnections.mResults[0].mResult.m_Handle;
    EXPECT_TRUE(mLog.Has(L'T', L"[QLIP][ProcessQLIPConnectReq] Receive Connected QLUID:0-0-0-0 \r\n"));
    // A total one off is ignored, a wrapper of another type finds no
    // processor (no fallback here), the right one is delivered.
    RecordingProcessor fallback(0);
    mListener->RegProtoProcessor(&fallback);
    ASSERT_TRUE(Server().Send(OlderWrapper<DT2WrapperReq>(1, _TYPE, "wrong", 1)));
    ASSERT_TRUE(Server().Send(OlderWrapper<DT2WrapperReq>(1, 4, "other")));
    // The good frame comes last on purpose: frames on one connection keep their order, so once it
    // is delivered the two before it have been dealt with, and a count of one packet proves that
    // both were dropped.
    ASSERT_TRUE(Server().Send(OlderWrapper<DT2WrapperReq>(1, _TYPE, "dt2")));
    ASSERT_TRUE(Pump([&] { return !mProcessor.mPackets.empty(); }));
    ASSERT_EQ(1u, mProcessor.mPackets.size());
    EXPECT_EQ("dt2", mProcessor.mPackets[0].mPayload);
    EXPECT_EQ(handle, mProcessor.mPackets[0].mHandle);
    EXPECT_TRUE(fallback.mPackets.empty());
    EXPECT_TRUE(mLog.Has(L'T', L"[QLIP][ProcessQLIPWrapperReqDT2] no processor handle(type:4)\r\n"));
    // Sending towards it uses its framing.
    EXPECT_TRUE(mListener->SendData(handle, "back", 4, _TYPE, 3));
    ASSERT_TRUE(Pump([&] { return Server().ReceivedOn(0).size() == 2; }));
    const Bytes sent = Server().ReceivedOn(0)[1];
    ASSERT_EQ(QLIP_DT2_WRAPPER_OVERHEAD + 4u, sent.size());
    const DT2WrapperReq& wrapper = *reinterpret_cast<const DT2WrapperReq*>(sent.data());
    // The source is the listener's own QLUID. The destination is empty because the peer never
    // announced one.
    EXPECT_TRUE(QLFC::IsSameQLUID(mLocal, wrapper.m_Source));
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(wrapper.m_Destination));
    // The total covers the overhead and the 4 bytes of "back".
    EXPECT_EQ(QLIP_DT2_WRAPPER_OVERHEAD + 4, wrapper.m_Total);
    EXPECT_EQ("back", sent.substr(QLIP_DT2_WRAPPER_OVERHEAD));
}

TEST_F(QLIPOlderFramingsTest, ADT2RequesterWithAQLUIDInUseIsRefused)
{
    Listen();
    // Both requests use the same QLUID. In the QLIP framing the newer connection replaces the
    // older one; in DT2 the newer is refused with a conflict and the older stays connected.
    const QLUID requester = ServerQLUID(6, 3);
    const Bytes first = Join(DT2Connect(1, QLIP_CONNECT_WITH_QLUID, requester));
    const Bytes second = Join(DT2Connect(2, QLIP_CONNECT_WITH_QLUID, requester));
    ASSERT_EQ((size_t) QLIP_DT2_CONNECT_RES_SIZE, second.size());
    EXPECT_EQ((_dword) E_QLIP_SUCCESS, reinterpret_cast<const DT2ConnectRes*>(first.data())->m_Result);
    EXPECT_EQ((_dword) E_QLIP_QLUID_CONFLICT, reinterpret_cast<const DT2ConnectRes*>(second.data())->m_Result);
    EXPECT_TRUE(mListener->IsConnected(requester));
    EXPECT_EQ(1u, mListener->GetConnectionCount());
    // Only one of the two connections closes, the refused one: the requester is still connected
    // and the count is still 1.
    EXPECT_TRUE(Pump([&] { return Server().Closed() == 1; }));
}

// Older frames cut before the end of their fixed fields, each placed at the
// end of readable memory: the processor must look at none of the bytes that
// are missing.
struct CutFrame
{
    const char* mName;
    // A plain function pointer. The lambdas in the table convert to it because they capture
    // nothing.
    Bytes (*mMake)();
    // The number of bytes taken off the end. It must not be larger than the frame, because the
    // size is computed without a check.
    size_t mCut;
};

class QLIPCutOlderFrameTest : public QLIPOlderFramingsTest, public ::testing::WithParamInterface<CutFrame>
{
};

TEST_P(QLIPCutOlderFrameTest, IsDroppedWithoutReadingPastItsEnd)
{
    Listen();
    const CutFrame& cut = GetParam();
    Bytes frame = cut.mMake();
    frame.resize(frame.size() - cut.mCut);
    // The uint16 total names the frame's own length.
    const size_t total = frame[0] == 0 ? 28 : 50;
    // With the total corrected to the cut length, a frame cannot be dropped merely because the two
    // disagree, so the check of the fixed size is what gets tested. Frames cut before the end of
    // the total are left as they are: a DT1 wrapper of 30 bytes cut by one has 29, and its total
    // would need bytes 28 and 29.
    if (frame.size() >= total + 2)
    {
        // The low byte comes first and the high byte is set to 0, which holds for frames shorter
        // than 256 bytes.
        frame[total] = (char) frame.size();
        frame[total + 1] = 0;
    }
    GuardedBuffer guarded;
    const std::vector<_byte> bytes(frame.begin(), frame.end());
    // The bytes are placed so that the first one past the frame is unreadable; a read beyond the
    // end then faults instead of quietly returning stray data.
    const _byte* placed = guarded.Place(bytes, bytes.size());
    QLIPProcessor* processor = static_cast<QLIPProcessor*>(mListener);
    // The packet is handed to the processor directly and not through Pump, so the test takes the
    // manager's lock itself around the call.
    Tessik::ScopedLock lock(*mManager->GetLock());
    // Passing the placed pointer straight in matters: sent through the network, the frame would be
    // received into another buffer and the guard would protect nothing.
    processor->ImpReceivePacket(_LISTEN_SESSION, 1, placed, (_dword) bytes.size());
    EXPECT_EQ(0u, mListener->GetConnectionCount());
    EXPECT_TRUE(mProcessor.mPackets.empty());
}

// The wrappers have no payload, so taking off a single byte already cuts into their fixed fields.
// With a payload the same cut would only shorten the data.
INSTANTIATE_TEST_SUITE_P(
    Frames, QLIPCutOlderFrameTest,
    ::testing::Values(CutFrame{ "DT1ConnectByOne", [] { return DT1Connect(1, 1); }, 1 },
                      CutFrame{ "DT1ConnectToItsTotal", [] { return DT1Connect(1, 1); }, 13 },
                      CutFrame{ "DT1ConnectToItsHeader", [] { return DT1Connect(1, 1); }, 36 },
                      CutFrame{ "DT2ConnectByOne", [] { return DT2Connect(1, 1, QLUID()); }, 1 },
                      CutFrame{ "DT2ConnectToItsTotal", [] { return DT2Connect(1, 1, QLUID()); }, 13 },
                      CutFrame{ "DT1WrapperByOne", [] { return OlderWrapper<DT1WrapperReq>(0, _TYPE, ""); }, 1 },
                      CutFrame{ "DT2WrapperByOne", [] { return OlderWrapper<DT2WrapperReq>(1, _TYPE, ""); }, 1 }),
    [](const ::testing::TestParamInfo<CutFrame>& info) { return std::string(info.param.mName); });

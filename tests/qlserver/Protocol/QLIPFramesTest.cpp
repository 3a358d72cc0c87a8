/*
 * Builds QLIP frames, compares them with bytes written out by hand, and feeds whole, cut and
 * falsified frames back to the readers. The helpers at the top make the frames through the real
 * builders and then overwrite length, count or offset fields, so a frame can claim something other
 * than it holds. The builders are checked for layout, length and buffer growth, and the readers
 * for what they refuse, the line they log and the fields they give. Both sides must also withstand
 * sizes whose 32-bit sum wraps.
 */
#include "Protocol/QLIPFrames.h"

#include "tests/qlserver/Support/QLTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>
#include <functional>
#include <string>
#include <vector>

using namespace QLFC::QLIP;
using QLFC::QLUID;
using QLFC::Utils::PacketBuffer;

namespace
{

typedef std::vector<_byte> Bytes;

// {1, 131077, 3, 4, 5, 6, 7} on the wire.
const Bytes sQLUIDBytes = {1, 5, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 7, 0, 0, 0};

// Copies the wire bytes straight over the structure, which works only while it is packed to the
// same 19 bytes. The fields all differ, so two that changed places would show in a frame.
QLUID SampleQLUID()
{
    QLUID id = {};
    ::memcpy(&id, sQLUIDBytes.data(), sizeof(id));
    return id;
}

// Gives ids that differ only in the low part of m_Field2: 1 becomes 0x20001, 9 becomes 0x20009.
// The other fields stay zero.
QLUID ServerQLUID(_byte n)
{
    QLUID id = {};
    id.m_Field2 = (2 << 16) | n;
    return id;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Takes the object's memory as it is, so padding inside a frame structure would show up as extra
// bytes and fail the comparison.
template <typename Frame>
Bytes BytesOf(const Frame& frame)
{
    const _byte* start = reinterpret_cast<const _byte*>(&frame);
    return Bytes(start, start + sizeof(frame));
}

// The length must be the one the builder returned, since the buffer's capacity is usually larger
// than the frame.
Bytes BytesOf(const PacketBuffer& buffer, _dword length)
{
    return Bytes(buffer.GetData(), buffer.GetData() + length);
}

// Counts up from 0xA0, so a payload that was shifted or cut no longer matches. The value wraps to
// 0 after 96 bytes, so longer payloads contain zeros and repeat.
Bytes Payload(size_t length)
{
    Bytes payload(length);
    for (size_t i = 0; i < length; i++)
        payload[i] = (_byte) (0xA0 + i);
    return payload;
}

// Builds a correct frame for the real payload, then writes the declared length over the field at
// byte 9. Passing different numbers gives a frame that lies about its size, and passing the same
// number leaves it correct.
Bytes WrapperReq(_dword declared, size_t payload)
{
    PacketBuffer buffer;
    const Bytes data = Payload(payload);
    const _dword length = BuildWrapperReq(buffer, 7, 2, data.data(), (_dword) payload);
    Bytes frame = BytesOf(buffer, length);
    ::memcpy(&frame[9], &declared, 4);
    return frame;
}

Bytes ProxyWrapperReq(size_t payload)
{
    PacketBuffer buffer;
    const Bytes data = Payload(payload);
    const _dword length = BuildProxyWrapperReq(buffer, 7, 2, SampleQLUID(), ServerQLUID(9), data.data(), (_dword) payload);
    return BytesOf(buffer, length);
}

// Writes count and offset over the fields at bytes 8 and 12, whatever number of servers really
// follows. The offset is measured from byte 8, not from the start of the frame, so the right value
// is 8: the array then begins at byte 16, just after the two fields.
Bytes SyncProxyReq(_dword count, _dword offset, size_t servers)
{
    std::vector<QLUID> list;
    for (size_t i = 0; i < servers; i++)
        list.push_back(ServerQLUID((_byte) (i + 1)));
    PacketBuffer buffer;
    const _dword length = BuildSyncProxyReq(buffer, QLIP_SYNC_ADD, list.data(), (_dword) servers);
    Bytes frame = BytesOf(buffer, length);
    ::memcpy(&frame[8], &count, 4);
    ::memcpy(&frame[12], &offset, 4);
    return frame;
}

}

// Numbers go low byte first: 0x11223344 is 44 33 22 11 and port 0x1F90 is 90 1F. The expected
// bytes are written out rather than computed, so a change to a structure or constant that alters
// the wire format fails here.
TEST(QLIPFramesTest, BuiltFramesMatchTheWireByteForByte)
{
    struct Case
    {
        const char* name;
        std::function<Bytes()> build;
        Bytes expected;
    };
    const Case cases[] = {
        {"ConnectReq", [] { return BytesOf(MakeConnectReq(0x11223344, QLIP_CONNECT_WITH_QLUID, SampleQLUID(), 0x7F000001, 0x1F90)); },
         Join({{2, 1, 1, 0, 0x44, 0x33, 0x22, 0x11, 4}, sQLUIDBytes, {1, 0, 0, 0x7F, 0x90, 0x1F}})},
        {"ConnectRes", [] { return BytesOf(MakeConnectRes(0x11223344, E_QLIP_SUCCESS, SampleQLUID(), 0x7F000002, 0x3039)); },
         Join({{2, 2, 1, 0, 0x44, 0x33, 0x22, 0x11, 0x89, 0x8A, 0x01, 0x00}, sQLUIDBytes, {2, 0, 0, 0x7F, 0x39, 0x30}})},
        {"WrapperReq", [] { return WrapperReq(3, 3); },
         {2, 3, 1, 0, 7, 2, 0, 0, 0, 3, 0, 0, 0, 0xA0, 0xA1, 0xA2}},
        {"ProxyWrapperReq", [] { return ProxyWrapperReq(2); },
         Join({{2, 4, 1, 0, 7, 2, 0, 0, 0, 2, 0, 0, 0}, sQLUIDBytes, BytesOf(ServerQLUID(9)), {0xA0, 0xA1, 0, 0, 0}})},
        {"SyncProxyReq", [] { return SyncProxyReq(2, 8, 2); },
         Join({{2, 5, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0}, BytesOf(ServerQLUID(1)), BytesOf(ServerQLUID(2))})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.build()) << c.name;
}

// A wrapper header is 13 bytes, so 2035 bytes of payload fill the 2048 inline bytes exactly and
// one more makes the buffer grow to 2049. The proxy frame adds two ids of 19 bytes and three
// closing bytes: 13 + 38 + 10 + 3 = 64. A list of three servers takes 16 + 3 * 19 = 73.
TEST(QLIPFramesTest, FrameLengthsFollowTheirPayloads)
{
    struct Case
    {
        const char* name;
        std::function<_dword(PacketBuffer&)> build;
        _dword length;
        _dword capacity;
    };
    // The cases past 32 bits claim far more data than these 2036 bytes, so a builder must refuse
    // before it copies. Their sums wrap to small numbers: 13 + 0xFFFFFFF3 and 54 + 0xFFFFFFCA both
    // give 0, and 16 + 19 * 0x0D79435F gives 29. A refusal returns 0 and leaves the capacity at
    // 2048.
    const Bytes data = Payload(2036);
    const QLUID servers[3] = {ServerQLUID(1), ServerQLUID(2), ServerQLUID(3)};
    const Case cases[] = {
        {"WrapperReq of 100", [&](PacketBuffer& b) { return BuildWrapperReq(b, 1, 1, data.data(), 100); }, 113, 2048},
        {"WrapperReq filling the inline area", [&](PacketBuffer& b) { return BuildWrapperReq(b, 1, 1, data.data(), 2035); }, 2048, 2048},
        {"WrapperReq one byte more", [&](PacketBuffer& b) { return BuildWrapperReq(b, 1, 1, data.data(), 2036); }, 2049, 2049},
        {"WrapperReq past 32 bits", [&](PacketBuffer& b) { return BuildWrapperReq(b, 1, 1, data.data(), 0xFFFFFFF3); }, 0, 2048},
        {"ProxyWrapperReq of 10", [&](PacketBuffer& b) { return BuildProxyWrapperReq(b, 1, 1, servers[0], servers[1], data.data(), 10); }, 64, 2048},
        {"ProxyWrapperReq past 32 bits", [&](PacketBuffer& b) { return BuildProxyWrapperReq(b, 1, 1, servers[0], servers[1], data.data(), 0xFFFFFFCA); }, 0, 2048},
        {"SyncProxyReq of 3", [&](PacketBuffer& b) { return BuildSyncProxyReq(b, QLIP_SYNC_REMOVE, servers, 3); }, 73, 2048},
        {"SyncProxyReq of none", [&](PacketBuffer& b) { return BuildSyncProxyReq(b, QLIP_SYNC_ADD, servers, 0); }, 16, 2048},
        {"SyncProxyReq past 32 bits", [&](PacketBuffer& b) { return BuildSyncProxyReq(b, QLIP_SYNC_ADD, servers, 0x0D79435F); }, 0, 2048},
    };
    for (const Case& c : cases)
    {
        PacketBuffer buffer;
        EXPECT_EQ(c.length, c.build(buffer)) << c.name;
        EXPECT_EQ(c.capacity, buffer.GetCapacity()) << c.name;
    }
}

TEST(QLIPFramesTest, ProxyWrapperReqEndsInThreeZeroBytes)
{
    // The buffer is first filled with 0xEE, so the closing zeros must have been written by the
    // builder and cannot be left over from a fresh buffer. The payload runs from 13 + 2 * 19 = 51
    // to 61, and the three zeros end the frame at 64.
    PacketBuffer buffer;
    ::memset(buffer.GetData(), 0xEE, buffer.GetCapacity());
    const Bytes data = Payload(10);
    ASSERT_EQ(64u, BuildProxyWrapperReq(buffer, 1, 1, ServerQLUID(1), ServerQLUID(2), data.data(), 10));
    const Bytes frame = BytesOf(buffer, 64);
    EXPECT_EQ(Bytes(data.begin(), data.end()), Bytes(frame.begin() + 51, frame.begin() + 61));
    EXPECT_EQ(Bytes(3, 0), Bytes(frame.begin() + 61, frame.end()));
}

TEST(QLIPFramesTest, ReceivedFramesAreCheckedBeforeTheyAreRead)
{
    // Every frame ends at a no-access page: a reader that looks past the
    // length it was given crashes the test.
    struct Case
    {
        const char* name;
        std::function<const void*(const _byte*, _dword, RecordingLog&)> read;
        Bytes frame;
        // The length handed to the reader, which may be less than the frame's own size; that is
        // how the short cases are cut.
        size_t length;
        const wchar_t* line;  // null: accepted without a line
    };
    // The readers return different pointer types, so each is wrapped to return a plain pointer and
    // fit the one table.
    const auto connectReq = [](const _byte* f, _dword n, RecordingLog& l) -> const void* { return ReadConnectReq(f, n, l); };
    const auto connectRes = [](const _byte* f, _dword n, RecordingLog& l) -> const void* { return ReadConnectRes(f, n, l); };
    const auto wrapper = [](const _byte* f, _dword n, RecordingLog& l) -> const void* { return ReadWrapperReq(f, n, l); };
    const auto proxy = [](const _byte* f, _dword n, RecordingLog& l) -> const void* { return ReadProxyWrapperReq(f, n, l); };
    const auto sync = [](const _byte* f, _dword n, RecordingLog& l) -> const void* { return ReadSyncProxyReq(f, n, l); };
    const Bytes req = BytesOf(MakeConnectReq(1, QLIP_CONNECT_WITHOUT_QLUID, QLUID(), 0x7F000001, 80));
    const Bytes res = BytesOf(MakeConnectRes(1, E_QLIP_SUCCESS, SampleQLUID(), 0x7F000001, 80));
    // Expected lengths are added up beyond 32 bits. A declared 0xFFFFFFFF gives 4294967308, and
    // the count 0x0D79435F gives 4294967325, which in 32 bits would be 29, exactly the size of the
    // frame sent, and would pass. An offset of 0x100 puts the end of the array at 8 + 256 + 57 =
    // 321. A frame shorter than its header is reported against the header's size alone, such as 13
    // for the wrapper.
    const Case cases[] = {
        {"ConnectReq", connectReq, req, 34, nullptr},
        {"ConnectReq short", connectReq, req, 33, L"ProcessQLIPConnectReq, Bufferlen error, Expected Len:34, Actual Len:33"},
        {"ConnectRes", connectRes, res, 37, nullptr},
        {"ConnectRes short", connectRes, res, 36, L"ProcessQLIPConnectRes, Bufferlen error, Expected Len:37, Actual Len:36"},
        {"WrapperReq", wrapper, WrapperReq(100, 100), 113, nullptr},
        {"WrapperReq longer", wrapper, Join({WrapperReq(100, 100), {0}}), 114, L"ProcessQLIPWrapperReq, Bufferlen error, Expected Len:113, Actual Len:114"},
        {"WrapperReq shorter", wrapper, WrapperReq(100, 100), 112, L"ProcessQLIPWrapperReq, Bufferlen error, Expected Len:113, Actual Len:112"},
        {"WrapperReq without its header", wrapper, WrapperReq(0, 0), 12, L"ProcessQLIPWrapperReq, Bufferlen error, Expected Len:13, Actual Len:12"},
        {"WrapperReq of a length past 32 bits", wrapper, WrapperReq(0xFFFFFFFF, 0), 13, L"ProcessQLIPWrapperReq, Bufferlen error, Expected Len:4294967308, Actual Len:13"},
        {"ProxyWrapperReq", proxy, ProxyWrapperReq(10), 64, nullptr},
        {"ProxyWrapperReq shorter", proxy, ProxyWrapperReq(10), 63, L"ProcessQLIPProxyWrapperReq, Bufferlen error, Expected Len:64, Actual Len:63"},
        {"ProxyWrapperReq without its header", proxy, ProxyWrapperReq(0), 53, L"ProcessQLIPProxyWrapperReq, Bufferlen error, Expected Len:54, Actual Len:53"},
        {"SyncProxyReq", sync, SyncProxyReq(3, 8, 3), 73, nullptr},
        {"SyncProxyReq shorter", sync, SyncProxyReq(3, 8, 3), 72, L"ProcessQLIPSyncProxyReq, Bufferlen error, Expected Len:73, Actual Len:72"},
        {"SyncProxyReq without its header", sync, SyncProxyReq(0, 8, 0), 15, L"ProcessQLIPSyncProxyReq, Bufferlen error, Expected Len:16, Actual Len:15"},
        {"SyncProxyReq of a wrapping count", sync, Join({SyncProxyReq(0x0D79435F, 8, 0), Bytes(13)}), 29, L"ProcessQLIPSyncProxyReq, Bufferlen error, Expected Len:4294967325, Actual Len:29"},
        {"SyncProxyReq whose array lies beyond it", sync, SyncProxyReq(3, 0x100, 3), 73, L"ProcessQLIPSyncProxyReq, Bufferlen error, Expected Len:321, Actual Len:73"},
    };
    GuardedBuffer guarded;
    for (const Case& c : cases)
    {
        RecordingLog log;
        const _byte* frame = guarded.Place(c.frame, c.length);
        const void* read = c.read(frame, (_dword) c.length, log);
        // An accepted frame is returned as the very pointer passed in, so the result is a view of
        // the caller's buffer and lives only as long as that does.
        EXPECT_EQ(c.line == nullptr ? frame : nullptr, read) << c.name;
        EXPECT_EQ(c.line == nullptr ? std::vector<std::wstring>() : std::vector<std::wstring>{c.line}, log.mLines) << c.name;
    }
}

// Offsets 0 to 7 would put the array on top of the count and offset fields themselves. The reader
// has to refuse them before it uses the array's own accessor, whose assertion must not be what
// catches them.
TEST(QLIPFramesTest, SyncProxyReqWithAnOffsetBelowItsHeaderIsRefusedWithoutAnAssertion)
{
    for (_dword offset = 0; offset < 8; offset++)
    {
        SCOPED_TRACE(offset);
        const Bytes frame = SyncProxyReq(3, offset, 3);
        // The recorder has to exist before the read, or an assertion raised there would be missed.
        AssertRecorder asserts;
        RecordingLog log;
        EXPECT_EQ(nullptr, ReadSyncProxyReq(frame.data(), (_dword) frame.size(), log));
        EXPECT_FALSE(asserts.Reported(L"mOffset >= sizeof( *this )"));
        ASSERT_EQ(1u, log.mLines.size());
        // Only the start of the line is compared, because the rest depends on the offset under
        // test.
        EXPECT_EQ(0u, log.mLines[0].find(L"ProcessQLIPSyncProxyReq, Bufferlen error")) << log.mLines[0];
    }
}

// Three bytes placed at the end of readable memory must give null without a fourth being read.
// Four are enough, and class and kind are then read from the first two, 2 and 3.
TEST(QLIPFramesTest, HeaderNeedsFourBytes)
{
    GuardedBuffer guarded;
    const Bytes frame = {2, 3, 1, 0};
    EXPECT_EQ(nullptr, ReadQLIPHeader(guarded.Place(frame, 3), 3));
    const _byte* whole = guarded.Place(frame, 4);
    ASSERT_EQ(static_cast<const void*>(whole), ReadQLIPHeader(whole, 4));
    EXPECT_EQ(QLIP_CLASS_QLIP, ReadQLIPHeader(whole, 4)->m_Class);
    EXPECT_EQ(QLIP_WRAPPER_REQ, ReadQLIPHeader(whole, 4)->m_Kind);
}

// The fields are read through pointers into the two byte vectors, so those must outlive the
// pointers. Each result is checked for null first, since a refused frame gives nothing to read.
TEST(QLIPFramesTest, AcceptedFramesGiveTheirFields)
{
    const Bytes wrapper = WrapperReq(100, 100);
    RecordingLog log;
    const QLIPWrapperReq* read = ReadWrapperReq(wrapper.data(), (_dword) wrapper.size(), log);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(7, read->m_ProcessorType);
    EXPECT_EQ(2u, read->m_Version);
    EXPECT_EQ(Payload(100), Bytes(read->Payload(), read->Payload() + read->m_Length));

    const Bytes sync = SyncProxyReq(3, 8, 3);
    const QLIPSyncProxyReq* servers = ReadSyncProxyReq(sync.data(), (_dword) sync.size(), log);
    ASSERT_NE(nullptr, servers);
    // The count is checked before the loop, so that Element is asked only for servers the frame
    // holds.
    ASSERT_EQ(3u, servers->m_Servers.mNumber);
    for (_dword i = 0; i < 3; i++)
        EXPECT_TRUE(QLFC::IsSameQLUID(ServerQLUID((_byte) (i + 1)), *servers->m_Servers.Element(i))) << i;
}

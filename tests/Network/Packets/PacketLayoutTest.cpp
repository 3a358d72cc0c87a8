// The engine packets byte for byte, and the length rules of received packets.
#include "tests/Network/Support/ConnectionFixture.h"
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Packets/PacketCheck.h"

#include <gtest/gtest.h>

using namespace ConnectionTest;
using Tessik::Packet;
using Tessik::PacketBuilder;
using Tessik::PacketCheck;
using UDPTest::Hex;

namespace
{

// header: version 2, type, compressed 0, flag 0, code 0, session 0, id 0,
// flags, reserved, ack 0, size, sequence 0, acknowledgement 0
const char* const _CONNECT =
    "02 62 00 00 0000 0000 0000 0001 00000000 00 00 2400 0000 0000  3412 0700 DDCCBBAA 00000000";
// The ids 5 and 9 take two bytes each and the next two values four each, low byte first:
// 0x11223344 is written as 44332211.
const char* const _ACCEPT =
    "02 63 00 00 0000 0000 0000 0002 00000000 00 00 2800 0000 0000  0500 0900 44332211 88776655 00000000";
// The size 3000 is 48: the header, the two values 10 and 123 (0x7B), and 16 zero bytes.
const char* const _PING =
    "02 F1 00 00 0000 0000 0000 0000 00000000 00 00 3000 0000 0000  0A000000 7B000000"
    " 00000000000000000000000000000000";
const char* const _PONG =
    "02 F2 00 00 0000 0000 0000 0000 00000000 00 00 2C00 0000 0000  0A000000 00000000 000000000000000000000000";
const char* const _CLOSE = "02 64 00 00 0000 0000 0000 0000 00000000 00 00 1C00 0000 0000  00000000";
// C0D40100 is 0x0001D4C0 = 120000. The 32 zero bytes at the end count towards the size of 64.
const char* const _TIMEOUTS =
    "02 66 00 00 0000 0000 0000 0000 00000000 00 00 4000 0000 0000  C0D40100 03000000"
    " 0000000000000000000000000000000000000000000000000000000000000000";

}

// Whole structs are compared, so a shifted field, padding or a byte left unset shows up as well as
// a wrong value.
TEST(PacketLayout, ControlPacketsMatchTheirGoldenBytes)
{
    Tessik::ConnectPacket connect;
    PacketBuilder::BuildConnect(connect, 0x1234, 7, 0xAABBCCDD, Packet::_FLAG_ASK_COMPRESS);
    EXPECT_EQ(Hex(_CONNECT), BytesOf(connect));
    Tessik::AcceptPacket accept;
    PacketBuilder::BuildAccept(accept, 5, 9, 0x11223344, 0x55667788, 0, Packet::_FLAG_GRANT_COMPRESS);
    EXPECT_EQ(Hex(_ACCEPT), BytesOf(accept));
    Tessik::PingPacket ping;
    PacketBuilder::BuildPing(ping, 10, 123);
    EXPECT_EQ(Hex(_PING), BytesOf(ping));
    Tessik::PongPacket pong;
    PacketBuilder::BuildPong(pong, 10, 0);
    EXPECT_EQ(Hex(_PONG), BytesOf(pong));
    Tessik::ClosePacket close;
    PacketBuilder::BuildClose(close);
    EXPECT_EQ(Hex(_CLOSE), BytesOf(close));
    Tessik::TimeoutsPacket timeouts;
    PacketBuilder::BuildTimeouts(timeouts, 120000, 3);
    EXPECT_EQ(Hex(_TIMEOUTS), BytesOf(timeouts));
}

// The send path fills the code and the receiver's ids into the header.
TEST(PacketLayout, TheConnectRequestCarriesCodeAndIds)
{
    ConnectionRecorder recorder;
    LoopConnection connection(recorder, 3, 4, _true);
    // The two bytes of the id differ, and so do those of the code, so a swapped byte order cannot
    // pass.
    connection.mRemoteSessionID = 0x0102;
    connection.mSecretCode = 0xBEEF;
    connection.mFlags |= Tessik::Connection::_FLAG_ASK_COMPRESS;
    ASSERT_TRUE(connection.Connect());
    ASSERT_EQ(1u, connection.mSent.size());
    const Bytes& request = connection.mSent[0];
    // The header of 24 bytes and a body of 12: two ids of two bytes and two values of four.
    ASSERT_EQ(36u, request.size());
    EXPECT_EQ(0x62, (unsigned char) request[1]);
    EXPECT_EQ(0xBEEF, ReadWord(request, 4));
    EXPECT_EQ(0x0102, ReadWord(request, 6));
    EXPECT_EQ(0, ReadWord(request, 8));
    EXPECT_EQ(Packet::_FLAG_ASK_COMPRESS, ReadWord(request, 10));
    // The body starts at offset 24 with the two ids from the constructor, 3 and 4. The header's
    // own id at offset 8 is still 0 in a request.
    EXPECT_EQ(3, ReadWord(request, 24));
    EXPECT_EQ(4, ReadWord(request, 26));
}

TEST(PacketLayout, DataHeaderCarriesFramingAndSize)
{
    Packet header;
    PacketBuilder::InitDataHeader(header, Packet::_FRAME_BIG_FIRST, 1280);
    // The framing 4 stands in byte 3, and 1280 is 0x0500, written as 0005.
    EXPECT_EQ(Hex("02 AD 00 04 0000 0000 0000 0000 00000000 00 00 0005 0000 0000"), BytesOf(header));
}

// The minimum is what a receiver needs, which can be less than what the builders produce: a ping
// is built with 48 bytes but 28 are enough, a connect with 36 but 32 are enough. 0 marks an
// unknown type.
TEST(PacketCheck, EveryTypeNeedsTheBodyItsHandlerReads)
{
    struct Case
    {
        _dword mType;
        _dword mMinimum;
    };
    const Case cases[] = {
        { Packet::_TYPE_NEW_ADDRESS, 32 }, { Packet::_TYPE_CONNECT, 32 }, { Packet::_TYPE_ACCEPT, 40 },
        { Packet::_TYPE_CLOSE, 24 },       { Packet::_TYPE_TIMEOUTS, 32 }, { Packet::_TYPE_DATA, 24 },
        { Packet::_TYPE_PING, 28 },        { Packet::_TYPE_PONG, 32 },     { Packet::_TYPE_NAT_INTRODUCE, 40 },
        { Packet::_TYPE_NAT_INTRODUCED, 48 }, { 0x65, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mMinimum, PacketCheck::GetMinimumSize(c.mType)) << std::hex << c.mType;
}

TEST(PacketCheck, MalformedPacketsAreRefusedBeforeTheirBodyIsRead)
{
    Tessik::AcceptPacket accept;
    PacketBuilder::BuildAccept(accept, 1, 1, 0, 0, 0, 0);
    const Bytes whole = BytesOf(accept);
    struct Case
    {
        const char* mWhat;
        size_t mLength;   // bytes that arrived
        _word mSize;      // the size field
        _byte mVersion;
        bool mWellFormed;
    };
    // The size field must lie between 24 and 1280 and must not exceed the bytes that arrived. The
    // accept of 36 bytes meets these general rules and fails only against its type's minimum of
    // 40.
    const Case cases[] = {
        { "whole accept", 40, 40, 2, true },
        { "fewer bytes than a header", 23, 40, 2, false },
        { "size field below the header", 40, 23, 2, false },
        { "size field beyond the bytes", 39, 40, 2, false },
        { "accept shorter than its body", 36, 36, 2, false },
        { "size field above 1280", 40, 1281, 2, false },
        { "other version", 40, 40, 1, false },
    };
    for (const Case& c : cases)
    {
        Bytes bytes = whole;
        WriteWord(bytes, 18, c.mSize);
        bytes[0] = (char) c.mVersion;
        // Only the announced length varies; the buffer keeps its 40 bytes, and no case claims to
        // have received more than that.
        EXPECT_EQ(c.mWellFormed, PacketCheck::IsWellFormed(&bytes[0], (_dword) c.mLength) != 0) << c.mWhat;
    }
    // The length alone would be acceptable here, so the pointer has to be checked before the
    // header is read.
    EXPECT_FALSE(PacketCheck::IsWellFormed(nullptr, 40));
}

// The three framings of data packets between two connections: single
// payloads, lists from the defer buffer, big packets, and the deflate stream.
#include "tests/Network/Support/ConnectionFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Network/Packets/PacketBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace ConnectionTest;
using Tessik::Connection;
using Tessik::INetworkSession;
using Tessik::Packet;

namespace
{

std::vector<size_t> SizesOf(const std::vector<Bytes>& packets)
{
    std::vector<size_t> sizes;
    for (const Bytes& packet : packets)
        sizes.push_back(packet.size());
    return sizes;
}

// A data packet for the acceptor of a connected pair.
Bytes DataPacket(_byte frame, const Bytes& body, _byte compressed = 0)
{
    Packet header;
    // The size field counts the header too: a body of 5 bytes gives 24 + 5 = 29.
    Tessik::PacketBuilder::InitDataHeader(header, frame, (_word) (sizeof(Packet) + body.size()));
    header.mCompressed = compressed;
    header.mSecretCode = 0x5A17;
    header.mSessionID = 2;
    return BytesOf(header) + body;
}

// One entry of a list: a four-byte size that counts itself, then the payload. "first" becomes the
// size 9 and five bytes.
Bytes Division(const Bytes& payload)
{
    Bytes size(4, 0);
    WriteDword(size, 0, (_dword) payload.size() + 4);
    return size + payload;
}

// The eight bytes that open the first part of a big packet. The total covers the content of all
// parts but not these eight bytes; a division count of 0 is used below for content that is not a
// list.
Bytes BigHeader(_dword total, _dword divisions)
{
    Bytes header(8, 0);
    WriteDword(header, 0, total);
    WriteDword(header, 4, divisions);
    return header;
}

// Takes the packet by value because ProcessData wants writable memory, so the caller's bytes stay
// as they were. The packet must not be empty, since its first byte is addressed.
bool Deliver(Connection& connection, Bytes packet)
{
    return connection.ProcessData(&packet[0], (_dword) packet.size()) != 0;
}

// Each test starts with a pair whose handshake is done, without compression being asked for in the
// constructor.
class Framing : public ::testing::Test
{
protected:
    void SetUp() override { mPair.Handshake(); }

    ConnectionPair mPair;
};

}

// A packet holds 1280 bytes, 24 of them header, which leaves 1256 for a single payload. One byte
// more needs a big packet: its first part loses 8 bytes to the big header and carries 1248, so
// 1257 leaves 9 bytes and a second packet of 33. In the last case 3776 - 1248 = 2528 bytes remain,
// which is 1256 + 1256 + 16, and the last packet has 40 bytes.
TEST_F(Framing, SizeClassesOfSendNow)
{
    struct Case
    {
        size_t mPayload;
        std::vector<size_t> mPackets;
    };
    const Case cases[] = {
        { 1, { 25 } },
        { 1256, { 1280 } },
        { 1257, { 1280, 33 } },
        { 1256 * 3 + 8, { 1280, 1280, 1280, 40 } },
    };
    for (const Case& c : cases)
    {
        const Bytes payload = Noise(c.mPayload);
        ASSERT_TRUE(mPair.mInitiator.SendNow(payload.data(), (_dword) payload.size()));
        EXPECT_EQ(c.mPackets, SizesOf(mPair.mInitiator.mSent)) << c.mPayload;
        // The pump must also leave mSent empty, because the next round compares it with the
        // packets of its own payload only.
        ASSERT_TRUE(mPair.Pump());
        ASSERT_EQ(1u, mPair.mAcceptorEvents.mPayloads.size());
        EXPECT_EQ(payload, mPair.mAcceptorEvents.mPayloads[0]);
        mPair.mAcceptorEvents.mPayloads.clear();
    }
}

// A deferred payload costs four more bytes for its size field. 1252 + 4 fills the 1256 bytes of a
// list, while 1253 + 4 no longer fits, so that payload travels without a size field as 24 + 1253 =
// 1277 bytes.
TEST_F(Framing, DeferredPayloadsAtTheListBoundary)
{
    // 1252 bytes fill an empty defer buffer exactly and go out at once.
    const Bytes fits = Noise(1252);
    ASSERT_TRUE(mPair.mInitiator.SendDeferred(fits.data(), (_dword) fits.size()));
    EXPECT_EQ(std::vector<size_t>{ 1280 }, SizesOf(mPair.mInitiator.mSent));
    // Byte 3 of the header holds the framing.
    EXPECT_EQ(Packet::_FRAME_LIST, mPair.mInitiator.mSent[0][3]);
    mPair.mInitiator.mSent.clear();
    // 1253 bytes go out as a single packet of 1277.
    const Bytes single = Noise(1253);
    ASSERT_TRUE(mPair.mInitiator.SendDeferred(single.data(), (_dword) single.size()));
    EXPECT_EQ(std::vector<size_t>{ 1277 }, SizesOf(mPair.mInitiator.mSent));
    EXPECT_EQ(Packet::_FRAME_SINGLE, mPair.mInitiator.mSent[0][3]);
}

// The 40 payloads have 60 to 99 bytes, 3180 in all and 3340 with their size fields, so they need
// at least three lists. The bound of fewer than six packets shows that they were batched and not
// sent one by one.
TEST_F(Framing, DeferredPayloadsBatchAndKeepTheirOrder)
{
    std::vector<Bytes> sent;
    for (int i = 0; i < 40; i++)
    {
        sent.push_back(TextLike(60 + i));
        ASSERT_TRUE(mPair.mInitiator.SendDeferred(sent.back().data(), (_dword) sent.back().size()));
    }
    // Send(A) then SendNow(B): the list goes out first.
    sent.push_back(Noise(300));
    ASSERT_TRUE(mPair.mInitiator.SendNow(sent.back().data(), (_dword) sent.back().size()));
    EXPECT_LT(mPair.mInitiator.mSent.size(), 6u);
    ASSERT_TRUE(mPair.Pump());
    EXPECT_EQ(sent, mPair.mAcceptorEvents.mPayloads);
}

// The largest total the receiver takes; one byte more is refused in MalformedDataIsRejected. It
// travels as 835 packets: 1248 bytes in the first, the rest in parts of up to 1256.
TEST_F(Framing, AMegabyteBigPacketIsReassembled)
{
    const Bytes payload = Noise(1024 * 1024);
    ASSERT_TRUE(mPair.mInitiator.SendNow(payload.data(), (_dword) payload.size()));
    ASSERT_TRUE(mPair.Pump());
    ASSERT_EQ(1u, mPair.mAcceptorEvents.mPayloads.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both megabyte strings.
    EXPECT_TRUE(payload == mPair.mAcceptorEvents.mPayloads[0]);
}

// A big packet whose content is a compressed container arrives unpacked.
TEST_F(Framing, AContainerInABigPacketIsUnpacked)
{
    // The noise hardly compresses, so the container stays well above the 1256 bytes of a single
    // packet, while the text gives the compressor something to shrink.
    const Bytes original = Noise(4000) + TextLike(20000);
    Tessik::ByteBuffer buffer;
    buffer.Append(original.data(), (_dword) original.size());
    ASSERT_TRUE(Tessik::Compression::Compress(buffer, 1.0f));
    const Bytes container((const char*) buffer.GetData(), buffer.GetSize());
    ASSERT_GT(container.size(), 1256u) << "the container travels as a big packet";
    ASSERT_TRUE(mPair.mInitiator.SendNow(container.data(), (_dword) container.size()));
    ASSERT_TRUE(mPair.Pump());
    ASSERT_EQ(1u, mPair.mAcceptorEvents.mPayloads.size());
    EXPECT_TRUE(original == mPair.mAcceptorEvents.mPayloads[0]);
}

TEST_F(Framing, AListInABigPacketIsWalked)
{
    // The divisions take 9, 1304 and 8 bytes, 1321 in all. The cut at 1248, the most a first part
    // can carry, falls inside the second division, so the list can be walked only after both parts
    // are joined.
    const Bytes content = Division("first") + Division(Noise(1300)) + Division("last");
    const Bytes first = content.substr(0, 1248);
    ASSERT_TRUE(Deliver(mPair.mAcceptor, DataPacket(Packet::_FRAME_BIG_FIRST,
                                                    BigHeader((_dword) content.size(), 3) + first)));
    ASSERT_TRUE(Deliver(mPair.mAcceptor, DataPacket(Packet::_FRAME_BIG_NEXT, content.substr(1248))));
    // Noise must give the same bytes for the same length, as the expected payload is generated
    // anew here.
    const std::vector<Bytes> expected = { "first", Noise(1300), "last" };
    EXPECT_EQ(expected, mPair.mAcceptorEvents.mPayloads);
}

// Both packets are answered with success although nothing is delivered: unlike the malformed ones
// below, they are no reason to give up the connection.
TEST_F(Framing, EmptyDataAndDataBeforeConnectingAreIgnored)
{
    EXPECT_TRUE(Deliver(mPair.mAcceptor, DataPacket(Packet::_FRAME_SINGLE, "")));
    ConnectionPair fresh;
    Bytes early = DataPacket(Packet::_FRAME_SINGLE, "early");
    EXPECT_TRUE(Deliver(fresh.mAcceptor, early));
    EXPECT_TRUE(mPair.mAcceptorEvents.mPayloads.empty());
    EXPECT_TRUE(fresh.mAcceptorEvents.mPayloads.empty());
}

// Every malformed data packet is refused without a crash, and nothing of it
// is delivered.
TEST_F(Framing, MalformedDataIsRejected)
{
    // The container starts with a 16-byte signature and the unpacked size at offset 16. This one
    // claims 0x7FFFFFFF bytes, almost 2 GiB, with only 40 bytes behind it, and must be refused for
    // that claim.
    Bytes bomb = Bytes((const char*) Tessik::Compression::_SIGNATURE, 16) + Bytes(4, 0) + Bytes(40, 'x');
    WriteDword(bomb, 16, 0x7FFFFFFF);
    Bytes shortContainer = Bytes((const char*) Tessik::Compression::_SIGNATURE, 16) + Bytes(4, 0);
    {
        Tessik::ByteBuffer buffer;
        const Bytes text = TextLike(3000);
        buffer.Append(text.data(), (_dword) text.size());
        Tessik::Compression::Compress(buffer, 1.0f);
        shortContainer = Bytes((const char*) buffer.GetData(), buffer.GetSize());
        WriteDword(shortContainer, 16, 2999);  // claims one byte less than the stream gives
    }
    struct Case
    {
        const char* mWhat;
        Bytes mPacket;
    };
    // Most cases sit right at a limit. Division("abc") announces 7 bytes and is cut to 6; a size
    // of 3 is less than the size field itself; 7 bytes cannot hold the 8-byte big header; a total
    // of 4 is below the 5 bytes present. Both containers come with a correct total, so the big
    // packet is complete at once and the refusal has to come from unpacking.
    const Case cases[] = {
        { "a division claiming more than remains", DataPacket(1, Division("abc").substr(0, 6)) },
        { "a division below its size field", DataPacket(1, Bytes("\x03\x00\x00\x00", 4)) },
        { "three bytes left after the divisions", DataPacket(1, Division("abc") + "xyz") },
        { "an unknown framing", DataPacket(3, "payload") },
        { "a first part without its big header", DataPacket(4, "1234567") },
        { "a total below the content at hand", DataPacket(4, BigHeader(4, 0) + "12345") },
        { "a total above the limit", DataPacket(4, BigHeader(1024 * 1024 + 1, 0) + "12345") },
        { "a further part without a first", DataPacket(5, "orphan") },
        { "a container bomb", DataPacket(4, BigHeader((_dword) bomb.size(), 0) + bomb) },
        { "a container of the wrong size",
          DataPacket(4, BigHeader((_dword) shortContainer.size(), 0) + shortContainer) },
        { "compressed data without a stream", DataPacket(0, "packed", 1) },
    };
    for (const Case& c : cases)
    {
        // A new pair for each case keeps a half-built big packet of one case from deciding the
        // result of the next.
        ConnectionPair pair;
        pair.Handshake();
        EXPECT_FALSE(Deliver(pair.mAcceptor, c.mPacket)) << c.mWhat;
        // This matters for "abc" followed by "xyz": the first division is valid, yet it must not
        // be delivered, so the list has to be checked to its end before anything is handed on.
        EXPECT_TRUE(pair.mAcceptorEvents.mPayloads.empty()) << c.mWhat;
    }
}

// Of the announced 10 bytes 5 are there, and the second part brings 6, which would make 11.
TEST_F(Framing, AFurtherPartThatOverflowsTheBigPacketIsRejected)
{
    ASSERT_TRUE(Deliver(mPair.mAcceptor, DataPacket(4, BigHeader(10, 0) + "12345")));
    EXPECT_FALSE(Deliver(mPair.mAcceptor, DataPacket(5, "678901")));
    EXPECT_TRUE(mPair.mAcceptorEvents.mPayloads.empty());
}

// The sizes run from 50 to 1123 bytes, every third one is sent at once and the last payload needs
// a big packet. All framings thus pass through one deflate stream, whose bytes make sense only in
// the order they were written.
TEST(CompressedFraming, AStreamKeepsOrderAcrossSizesAndFramings)
{
    ConnectionPair pair(_true);
    pair.Handshake();
    std::vector<Bytes> sent;
    for (int i = 0; i < 30; i++)
    {
        sent.push_back(TextLike(50 + i * 37));
        const _dword length = (_dword) sent.back().size();
        const _bool queued = i % 3 == 0 ? pair.mInitiator.SendNow(sent.back().data(), length)
                                        : pair.mInitiator.SendDeferred(sent.back().data(), length);
        ASSERT_TRUE(queued);
    }
    sent.push_back(Noise(5000));
    ASSERT_TRUE(pair.mInitiator.SendNow(sent.back().data(), (_dword) sent.back().size()));
    ASSERT_TRUE(pair.mInitiator.FlushDeferred());
    for (const Bytes& packet : pair.mInitiator.mSent)
    {
        // Byte 1 is the type and byte 2 the compressed mark. The cast is needed where char is
        // signed: the stored 0xAD is then negative and would not equal the constant.
        EXPECT_TRUE(packet[1] != (char) Packet::_TYPE_DATA || packet[2] == 1) << "every data packet is a carrier";
    }
    ASSERT_TRUE(pair.Pump());
    EXPECT_EQ(sent, pair.mAcceptorEvents.mPayloads);
}

// Incompressible content makes the first logical packet span two carriers.
TEST(CompressedFraming, APacketSpanningTwoCarriersArrivesWhole)
{
    ConnectionPair pair(_true);
    pair.Handshake();
    // The logical packet has 24 + 1256 = 1280 bytes before compression, and noise barely shrinks,
    // so it cannot fit in the 1256-byte body of one carrier.
    const Bytes payload = Noise(1256);
    ASSERT_TRUE(pair.mInitiator.SendNow(payload.data(), (_dword) payload.size()));
    ASSERT_EQ(2u, pair.mInitiator.mSent.size());
    ASSERT_TRUE(pair.Pump());
    ASSERT_EQ(1u, pair.mAcceptorEvents.mPayloads.size());
    EXPECT_EQ(payload, pair.mAcceptorEvents.mPayloads[0]);
}

TEST(CompressedFraming, ABrokenStreamIsRejected)
{
    struct Case
    {
        const char* mWhat;
        _dword mLength;  // the logical length the stream announces
        bool mGarbage;
    };
    // Each logical packet in the stream is preceded by a four-byte length. The two numbers lie
    // just outside the accepted range of 1 to 1280.
    const Case cases[] = {
        { "a logical length of 0", 0, false },
        { "a logical length above 1280", 1281, false },
        { "bytes that are no deflate stream", 10, true },
    };
    for (const Case& c : cases)
    {
        ConnectionPair pair(_true);
        pair.Handshake();
        Bytes stream;
        // The low four bits of a zlib stream's first byte name the method, 8 for deflate. 0xFF has
        // 15 there, so these bytes already fail as a header.
        if (c.mGarbage)
            stream = Bytes(40, '\xFF');
        else
        {
            Bytes input(4, 0);
            WriteDword(input, 0, c.mLength);
            // Zeroed allocator fields make zlib use its default allocation functions; deflateInit
            // reads them.
            z_stream z = {};
            deflateInit(&z, Z_DEFAULT_COMPRESSION);
            Bytes output(64, 0);
            z.next_in = (Bytef*) &input[0];
            z.avail_in = 4;
            z.next_out = (Bytef*) &output[0];
            z.avail_out = 64;
            // The sync flush pushes out all pending output on a byte boundary without ending the
            // stream, so the receiver can read the four length bytes at once.
            deflate(&z, Z_SYNC_FLUSH);
            output.resize(64 - z.avail_out);
            deflateEnd(&z);
            stream = output;
        }
        EXPECT_FALSE(Deliver(pair.mAcceptor, DataPacket(0, stream, 1))) << c.mWhat;
        EXPECT_TRUE(pair.mAcceptorEvents.mPayloads.empty()) << c.mWhat;
    }
}

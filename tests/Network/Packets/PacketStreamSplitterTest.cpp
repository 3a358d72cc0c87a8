// Cutting a TCP byte stream back into packets.
#include "tests/Network/Support/ConnectionFixture.h"

#include "Source/Common/Memory/Memory.h"
#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Packets/PacketStreamSplitter.h"

#include <gtest/gtest.h>

using namespace ConnectionTest;
using Tessik::Packet;
using Tessik::PacketStreamSplitter;

namespace
{

// Keeps a copy of each packet, because the memory it points into is released after the split.
// mAccept is the answer given to the splitter and lets a test play a receiver that refuses.
class RecordingSink : public PacketStreamSplitter::Sink
{
public:
    _bool OnPacket(Packet* packet, void*) override
    {
        // The copy trusts the packet's size field, so the splitter must have checked it and
        // gathered that many bytes before it calls the sink.
        mPackets.push_back(Bytes(reinterpret_cast<const char*>(packet), packet->mPacketSize));
        return mAccept;
    }

    std::vector<Bytes> mPackets;
    _bool mAccept = _true;
};

Bytes Data(size_t payload, char fill)
{
    Packet header;
    Tessik::PacketBuilder::InitDataHeader(header, Packet::_FRAME_SINGLE, (_word) (sizeof(Packet) + payload));
    return BytesOf(header) + Bytes(payload, fill);
}

// Feeds bytes as one received block in a pooled buffer.
class Stream
{
public:
    Stream() : mSplitter(mRecorder.mBuffers) {}

    bool Receive(const Bytes& bytes, _bool copyheld = _false)
    {
        void* buffer = mRecorder.mBuffers.AllocBuffer((_dword) bytes.size());
        Tessik::Memory::MemCpy(buffer, bytes.data(), (_dword) bytes.size());
        const bool accepted = mSplitter.Split(static_cast<_byte*>(buffer), (_dword) bytes.size(), copyheld, mSink) != 0;
        // The caller gives up the block right after the split, also when copyheld is false, so
        // bytes the splitter holds back must stay readable beyond this release.
        mRecorder.mBuffers.ReleaseBuffer(buffer);
        return accepted;
    }

    // The recorder must stand before the splitter: members are constructed in this order, and the
    // splitter is given the recorder's buffers.
    ConnectionRecorder mRecorder;
    PacketStreamSplitter mSplitter;
    RecordingSink mSink;
};

}

// The packet has 24 + 16 = 40 bytes and takes 40 receives, so even its size field at offset 18
// arrives in two halves. Nothing may reach the sink before the last byte.
TEST(PacketStreamSplitter, APacketSplitAtEveryByteArrivesOnce)
{
    for (_bool copyheld : { _false, _true })
    {
        Stream stream;
        const Bytes packet = Data(16, 'a');
        for (char byte : packet)
            ASSERT_TRUE(stream.Receive(Bytes(1, byte), copyheld));
        ASSERT_EQ(1u, stream.mSink.mPackets.size());
        EXPECT_EQ(packet, stream.mSink.mPackets[0]);
        EXPECT_EQ(0u, stream.mSplitter.GetHeldSize());
    }
}

TEST(PacketStreamSplitter, WholePacketsGoOnAndTheRestIsHeld)
{
    Stream stream;
    const Bytes third = Data(100, 'c');
    // Two whole packets of 34 and 44 bytes are followed by the first 10 bytes of a third, too few
    // to contain its size field.
    ASSERT_TRUE(stream.Receive(Data(10, 'a') + Data(20, 'b') + third.substr(0, 10)));
    EXPECT_EQ(2u, stream.mSink.mPackets.size());
    EXPECT_EQ(10u, stream.mSplitter.GetHeldSize());
    ASSERT_TRUE(stream.Receive(third.substr(10)));
    ASSERT_EQ(3u, stream.mSink.mPackets.size());
    EXPECT_EQ(third, stream.mSink.mPackets[2]);
}

// A packet whose header came whole but whose body comes in several blocks.
TEST(PacketStreamSplitter, ABodyInSeveralBlocksIsHeldUntilComplete)
{
    Stream stream;
    const Bytes packet = Data(1200, 'q');
    ASSERT_TRUE(stream.Receive(packet.substr(0, 100)));
    // The packet has 1224 bytes. After 100 and 500 the splitter holds 600, and the last block
    // brings the other 624 together with a whole second packet.
    ASSERT_TRUE(stream.Receive(packet.substr(100, 500)));
    EXPECT_EQ(600u, stream.mSplitter.GetHeldSize());
    ASSERT_TRUE(stream.Receive(packet.substr(600) + Data(8, 'r')));
    ASSERT_EQ(2u, stream.mSink.mPackets.size());
    EXPECT_EQ(packet, stream.mSink.mPackets[0]);
    EXPECT_EQ(0u, stream.mSplitter.GetHeldSize());
}

TEST(PacketStreamSplitter, SizeFieldsOutsideAPacketRejectTheStream)
{
    struct Case
    {
        const char* mWhat;
        _word mSize;
        size_t mFirstBlock;  // bytes in the first receive: the rest comes later
    };
    // A first block of 40 bytes contains the whole header. With 10 the size field comes only in
    // the second block, and with 20 it is there but the header is incomplete.
    const Case cases[] = {
        { "2000 bytes inside a block", 2000, 40 },
        { "2000 bytes in the held path", 2000, 10 },
        { "below a header inside a block", 12, 40 },
        { "below a header in the held path", 12, 10 },
        { "zero in the held path", 0, 20 },
    };
    for (const Case& c : cases)
    {
        Stream stream;
        // Only 1224 bytes are ever sent, so a packet of 2000 would never be complete. The refusal
        // has to come from the size field and not from waiting for more.
        Bytes bytes = Data(1200, 'x');
        WriteWord(bytes, 18, c.mSize);
        const bool first = stream.Receive(bytes.substr(0, c.mFirstBlock));
        // Nothing more is fed once the first block was refused; the test accepts a refusal at
        // either step.
        const bool rest = first && stream.Receive(bytes.substr(c.mFirstBlock));
        EXPECT_FALSE(first && rest) << c.mWhat;
        EXPECT_TRUE(stream.mSink.mPackets.empty()) << c.mWhat;
    }
}

// The sink sees only the first packet: its refusal ends the split, and the second one in the block
// is not handed on.
TEST(PacketStreamSplitter, ARejectedPacketRejectsTheBlock)
{
    Stream stream;
    stream.mSink.mAccept = _false;
    EXPECT_FALSE(stream.Receive(Data(4, 'a') + Data(4, 'b')));
    EXPECT_EQ(1u, stream.mSink.mPackets.size());
}

// The connection rejects a broken stream; the receive path then closes it.
TEST(TCPConnection, RejectsAHeaderAnnouncing2000Bytes)
{
    ConnectionRecorder recorder;
    Tessik::SocketRecord record(Tessik::SocketRecord::_KIND_TCP, 2, 0, 0xFFFFFFFF);
    Tessik::TCPConnection tcp(recorder, &record, Tessik::Address(), Tessik::Address());
    // The phase is set by hand because no handshake runs in this test.
    tcp.mPhase = Tessik::INetworkSession::_PHASE_ACCEPTED;
    // 64 bytes arrive while the header announces 2000. The connection must fail at once instead of
    // holding them and waiting for the rest.
    Bytes bytes = Data(40, 'x');
    WriteWord(bytes, 18, 2000);
    void* buffer = recorder.mBuffers.AllocBuffer((_dword) bytes.size());
    Tessik::Memory::MemCpy(buffer, bytes.data(), (_dword) bytes.size());
    EXPECT_FALSE(tcp.ProcessData(buffer, (_dword) bytes.size()));
    recorder.mBuffers.ReleaseBuffer(buffer);
}

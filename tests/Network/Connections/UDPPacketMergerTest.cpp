// Merged UDP datagrams on their own: the layout byte for byte, the size
// limit, and the checks a receiver applies before it trusts a merge trailer.
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Connections/UDPPacketMerger.h"

#include <gtest/gtest.h>

using namespace UDPTest;
using Tessik::Packet;
using Tessik::UDPPacketMerger;

namespace
{

// A single payload "AB" (sequence 7) and a list packet of "C" and "DE".
const char* const _MERGED = "02 AD 00 06 0000 0000 0000 0000 00000000 00 00 2D00 0700 0000"
                            " 06000000 4142  05000000 43  06000000 4445  0200 0000";

// Works on raw packet bytes. The merger only gets pointers, so the fixture keeps the source
// packets alive, and merged results are buffers of mBuffers, whose count shows whether one was
// left unreleased.
class MergerTest : public ::testing::Test
{
protected:
    MergerTest() : mStatistic(), mBuffers(mStatistic), mMerger(mBuffers) {}

    // Copies the bytes into mPackets and returns a pointer into that copy. The pointer depends on
    // the element staying where it is, so a test that calls this more than once reserves room in
    // the vector first.
    const Packet* Keep(const Bytes& bytes)
    {
        mPackets.push_back(bytes);
        return reinterpret_cast<const Packet*>(mPackets.back().data());
    }

    // Turns hex into bytes and overwrites the packet size at bytes 18 and 19, low byte first: 45
    // becomes 2D 00. The text must give at least 20 bytes.
    static Bytes Merged(const char* hex, _word size)
    {
        Bytes bytes = Hex(hex);
        bytes[18] = (char) (size & 0xFF);
        bytes[19] = (char) (size >> 8);
        return bytes;
    }

    // Members are constructed in the order they are declared. The buffer manager takes the
    // statistic and the merger takes the buffer manager, so this order must stay.
    Tessik::NetworkStatistic mStatistic;
    Tessik::BufferManager mBuffers;
    UDPPacketMerger mMerger;
    std::vector<Bytes> mPackets;
};

}

TEST_F(MergerTest, AMergeKeepsTheFirstHeaderAndCarriesEveryContentAsDivisions)
{
    mPackets.reserve(4);
    const Packet* single = Keep(MakePacket(0xAD, 7, 0, "AB", Packet::_FRAME_SINGLE));
    const Packet* list = Keep(MakePacket(0xAD, 8, 0, Hex("05000000 43 06000000 4445"), Packet::_FRAME_LIST));
    mMerger.Begin(single);
    EXPECT_EQ(_null, mMerger.Finish());  // one packet is no merge
    // The null result must leave the merger ready to start over from the same packet.
    mMerger.Begin(single);
    ASSERT_TRUE(mMerger.Fits(*list));
    ASSERT_TRUE(mMerger.Join(list));
    Packet* merged = mMerger.Finish();
    ASSERT_NE(_null, merged);
    // The length is read from the result itself, so a wrong mPacketSize fails here too. The 45
    // bytes are 24 of header, divisions of 6, 5 and 6, and a trailer of 4.
    EXPECT_EQ(Hex(_MERGED), Bytes(reinterpret_cast<const char*>(merged), merged->mPacketSize));
    // Packets are counted, not divisions: the single and the list make 2, although three divisions
    // follow the header.
    EXPECT_EQ(2u, UDPPacketMerger::CountMerged(*merged));
    mBuffers.ReleaseBuffer(merged);
    // Zero also shows that the first, fruitless Finish left no buffer behind.
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
}

TEST_F(MergerTest, AMergeFillsAtMostOneMaximalPacket)
{
    mPackets.reserve(4);
    const Packet* first = Keep(MakePacket(0xAD, 1, 0, Bytes(600, 'a')));
    // 24 + (600 + 4) + (644 + 4) + 4 = 1280
    EXPECT_TRUE((mMerger.Begin(first), mMerger.Fits(*Keep(MakePacket(0xAD, 2, 0, Bytes(644, 'b'))))));
    // One byte more makes 24 + 604 + 649 + 4 = 1281, just over the limit.
    EXPECT_FALSE(mMerger.Fits(*Keep(MakePacket(0xAD, 2, 0, Bytes(645, 'b')))));
    mMerger.Abandon();
}

TEST_F(MergerTest, OnlyUncompressedSingleAndListDataPacketsMerge)
{
    Bytes data = MakePacket(0xAD, 1, 0, "x");
    EXPECT_TRUE(UDPPacketMerger::IsMergeable(*reinterpret_cast<const Packet*>(data.data())));
    // Each row departs from an uncompressed single 0xAD packet in one field, so a refusal can only
    // come from that field.
    const struct
    {
        _byte mType;
        _byte mFrame;
        _byte mCompressed;
    } refused[] = { { 0xAD, Packet::_FRAME_BIG_FIRST, 0 }, { 0xAD, Packet::_FRAME_BIG_NEXT, 0 },
                    { 0xAD, Packet::_FRAME_MERGED, 0 },    { 0xAD, Packet::_FRAME_SINGLE, 1 },
                    { 0xF1, Packet::_FRAME_SINGLE, 0 },    { 0x63, Packet::_FRAME_SINGLE, 0 } };
    for (const auto& c : refused)
    {
        Bytes packet = MakePacket(c.mType, 1, 0, "x", c.mFrame);
        packet[2] = (char) c.mCompressed;
        EXPECT_FALSE(UDPPacketMerger::IsMergeable(*reinterpret_cast<const Packet*>(packet.data())))
            << (int) c.mType << " " << (int) c.mFrame;
    }
}

TEST_F(MergerTest, AMergeTrailerIsTrustedOnlyWhenTheDivisionsBackItUp)
{
    const char* const header = "02 AD 00 06 0000 0000 0000 0000 00000000 00 00 0000 0700 0000 ";
    const struct
    {
        // Divisions, then the trailer. A division's length counts its own four bytes, so 06000000
        // stands before two bytes of content.
        const char* mBody;
        _dword mCount;
    } cases[] = {
        { "06000000 4142  05000000 43  06000000 4445  0200 0000", 2 },
        { "06000000 4142  05000000 43  06000000 4445  0300 0000", 3 },  // one per division at most
        { "06000000 4142  05000000 43  06000000 4445  0400 0000", 0 },  // more packets than divisions
        { "06000000 4142  05000000 43  06000000 4445  0000 0000", 0 },  // no packet at all
        { "03000000 4142  0100 0000", 0 },                              // a division below its own size
        { "32000000 4142  0100 0000", 0 },                              // a division past the trailer
        { "06000000 4142  4142 0100 0000", 0 },                         // bytes that are no division
        { "0100 00", 0 },                                               // shorter than a trailer
        { "0000 0000", 0 },                                             // a trailer and no division
    };
    for (const auto& c : cases)
    {
        const Bytes body = Hex(c.mBody);
        // The header always gets the true total, 24 + 21 = 45 for the first case, so that the body
        // alone decides the outcome.
        const Bytes packet = Merged((std::string(header) + c.mBody).c_str(), (_word) (24 + body.size()));
        EXPECT_EQ(c.mCount, UDPPacketMerger::CountMerged(*reinterpret_cast<const Packet*>(packet.data())))
            << c.mBody;
    }
}

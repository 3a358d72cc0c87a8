// The receive-side reorder buffer on its own: order measured from the
// expected sequence (so it survives the wrap from 65535 to 0), duplicates,
// the reach of 4094 ahead, and the purge after the expected number jumps.
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Connections/ReorderBuffer.h"
#include "Source/Network/Connections/SequenceNumber.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UDPTest;
using Tessik::Packet;
using Tessik::ReorderBuffer;

namespace
{

class ReorderTest : public ::testing::Test
{
protected:
    ReorderTest() : mStatistic(), mBuffers(mStatistic), mReorder(mBuffers) {}
    ~ReorderTest() override
    {
        for (void* buffer : mHeld)
            mBuffers.ReleaseBuffer(buffer);
    }

    ReorderBuffer::InsertResult Offer(_word expected, _word sequence)
    {
        void* buffer = ToBuffer(mBuffers, MakePacket(0xAD, sequence, 0, "data"));
        mHeld.push_back(buffer);
        return mReorder.Insert(expected, static_cast<Packet*>(buffer), buffer);
    }

    // Takes packets while they are due from expected on; their numbers.
    std::vector<_word> TakeFrom(_word expected)
    {
        std::vector<_word> taken;
        void* buffer = nullptr;
        while (Packet* packet = mReorder.TakeNext(expected, buffer))
        {
            taken.push_back(packet->mSequence);
            expected = Tessik::SequenceNumber::Advance(expected, 1);
            mBuffers.ReleaseBuffer(buffer);
        }
        return taken;
    }

    Tessik::NetworkStatistic mStatistic;
    Tessik::BufferManager mBuffers;
    ReorderBuffer mReorder;
    std::vector<void*> mHeld;
};

}

TEST_F(ReorderTest, PacketsComeOutInSequenceAcrossTheWrap)
{
    EXPECT_EQ(ReorderBuffer::_INSERTED, Offer(65533, 65535));
    EXPECT_EQ(ReorderBuffer::_INSERTED, Offer(65533, 1));
    // 0 lies before 1 although it is numerically smaller than 65535.
    EXPECT_EQ(ReorderBuffer::_DISORDERED, Offer(65533, 0));
    EXPECT_EQ(ReorderBuffer::_DISORDERED, Offer(65533, 65534));
    EXPECT_EQ(4u, mReorder.Number());
    EXPECT_TRUE(TakeFrom(65533).empty());
    EXPECT_EQ((std::vector<_word>{ 65534, 65535, 0, 1 }), TakeFrom(65534));
    EXPECT_EQ(0u, mReorder.Number());
}

TEST_F(ReorderTest, OnlyNewPacketsUpTo4094AheadAreKept)
{
    const struct
    {
        _word mExpected;
        _word mSequence;
        ReorderBuffer::InsertResult mResult;
    } cases[] = {
        { 100, 100, ReorderBuffer::_OUT_OF_RANGE },         // the expected one is never buffered
        { 100, 99, ReorderBuffer::_OUT_OF_RANGE },          // behind
        { 100, 100 + 4094, ReorderBuffer::_INSERTED },      // the farthest kept
        { 100, 100 + 4095, ReorderBuffer::_OUT_OF_RANGE },  // too far ahead
        { 100, 100 + 4094, ReorderBuffer::_DUPLICATE },
        { 65000, 3000, ReorderBuffer::_INSERTED },          // 3536 ahead across the wrap
        { 65000, 3560, ReorderBuffer::_OUT_OF_RANGE },      // 4096 ahead across the wrap
        { 3, 65535, ReorderBuffer::_OUT_OF_RANGE },         // behind across the wrap
    };
    _word expected = 100;
    for (const auto& c : cases)
    {
        if (c.mExpected != expected)
            mReorder.Clear();
        expected = c.mExpected;
        EXPECT_EQ(c.mResult, Offer(c.mExpected, c.mSequence)) << c.mExpected << " " << c.mSequence;
    }
}

TEST_F(ReorderTest, PacketsTheExpectedNumberPassedArePurged)
{
    Offer(65530, 65532);
    Offer(65530, 2);
    Offer(65530, 9);
    for (void* buffer : mHeld)
        mBuffers.ReleaseBuffer(buffer);
    mHeld.clear();
    // A merged packet moved the expected number from 65530 to 3.
    mReorder.PurgeBehind(3);
    EXPECT_EQ(1u, mReorder.Number());
    EXPECT_EQ(1u, mBuffers.GetTotalBufferNumber());
    EXPECT_EQ((std::vector<_word>{ 9 }), TakeFrom(9));
}

TEST_F(ReorderTest, EveryHeldPacketKeepsItsBufferUntilReleased)
{
    Offer(0, 5);
    Offer(0, 6);
    for (void* buffer : mHeld)
        mBuffers.ReleaseBuffer(buffer);
    mHeld.clear();
    EXPECT_EQ(2u, mBuffers.GetTotalBufferNumber());
    mReorder.Clear();
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
}

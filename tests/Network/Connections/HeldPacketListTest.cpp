// The held-packet list of a connection: ticks shared by a hold key, release by
// key and by tick, ticks moved with the clock, and the limits that keep a
// peer from piling packets up.
#include "Source/Network/Connections/HeldPacketList.h"

#include <gtest/gtest.h>

#include <string>

using Tessik::HeldPacketList;
using Tessik::TickHeader;

namespace
{

class HeldPackets : public ::testing::Test
{
protected:
    HeldPackets() : mBuffers(mStatistic), mHeld(mBuffers) {}

    // Returns what the list's Hold returns, which the limit test reads as the number of packets
    // dropped to make room. The default limits are far above what the other tests hold, so nothing
    // is dropped there.
    _dword Hold(_dword key, _dword tick, const std::string& payload, _dword maxnumber = 100, _dword maxbytes = 100000)
    {
        const TickHeader header = { key, 1, tick, 0, 0, 0 };
        return mHeld.Hold(header, payload.data(), (_dword) payload.size(), maxnumber, maxbytes);
    }
    // The payload of a taken entry, and its buffer released.
    std::string Payload(HeldPacketList::Entry& entry)
    {
        // The entry's data starts with the TickHeader and its length counts it, so the payload is
        // what follows. It is copied out before the buffer is released.
        std::string payload((const char*) entry.mData + sizeof(TickHeader), entry.mLength - sizeof(TickHeader));
        mBuffers.ReleaseBuffer(entry.mBuffer);
        return payload;
    }
    _dword HeaderTick(const HeldPacketList::Entry& entry)
    {
        return reinterpret_cast<const TickHeader*>(entry.mData)->mDeliveryTick;
    }

    // Declared in this order because the manager is built on the statistic and the list on the
    // manager; destruction runs in reverse, so the list goes first.
    Tessik::NetworkStatistic mStatistic = {};
    Tessik::BufferManager mBuffers;
    HeldPacketList mHeld;
};

}

TEST_F(HeldPackets, PacketsOfOneKeyShareTheEarliestTickAndLeaveInArrivalOrder)
{
    Hold(7, 500, "first");
    Hold(7, 300, "second");
    Hold(8, 200, "other");
    HeldPacketList::Entry entry;
    EXPECT_FALSE(mHeld.TakeDue(199, entry));
    // Key 8 is due as well, since 200 is below 300, yet "first" comes out: among due packets
    // arrival decides, not the smaller tick. Its own tick of 500 was lowered to 300 by "second".
    ASSERT_TRUE(mHeld.TakeDue(300, entry));
    EXPECT_EQ("first", Payload(entry));
    ASSERT_TRUE(mHeld.TakeDue(300, entry));
    EXPECT_EQ(300u, HeaderTick(entry)) << "the tick it was released at";
    EXPECT_EQ("second", Payload(entry));
    ASSERT_TRUE(mHeld.TakeByKey(8, entry));
    EXPECT_EQ("other", Payload(entry));
    EXPECT_FALSE(mHeld.TakeByKey(8, entry));
    EXPECT_EQ(0u, mHeld.Number());
    EXPECT_EQ(0u, mHeld.Bytes());
}

TEST_F(HeldPackets, ShiftedTicksNeverFallBelowZero)
{
    struct Case
    {
        _dword mTick;
        int mDelta;
        _dword mExpected;
    };
    // The second case would go to -50 and stops at 0; the last lies above the signed 32-bit range
    // and must still add up as unsigned.
    const Case cases[] = { { 500, -100, 400 }, { 50, -100, 0 }, { 100, 250, 350 }, { 0xFFFFFF00u, 16, 0xFFFFFF10u } };
    for (const Case& each : cases)
    {
        Hold(0, each.mTick, "x");
        mHeld.ShiftTicks(each.mDelta);
        HeldPacketList::Entry entry;
        ASSERT_TRUE(mHeld.TakeByKey(0, entry));
        EXPECT_EQ(each.mExpected, entry.mDeliveryTick) << each.mTick << " " << each.mDelta;
        EXPECT_EQ(each.mExpected, HeaderTick(entry)) << "the header carries it too";
        // Called only to release the buffer.
        Payload(entry);
    }
}

TEST_F(HeldPackets, BeyondItsLimitsTheListDropsTheOldestAndReleasesEverythingAtTheEnd)
{
    const _dword buffersBefore = mBuffers.GetTotalBufferNumber();
    EXPECT_EQ(0u, Hold(0, 10, "a", 3));
    EXPECT_EQ(0u, Hold(0, 20, "b", 3));
    EXPECT_EQ(0u, Hold(0, 30, "c", 3));
    EXPECT_EQ(1u, Hold(0, 40, "d", 3));
    EXPECT_EQ(3u, mHeld.Number());
    HeldPacketList::Entry entry;
    ASSERT_TRUE(mHeld.TakeDue(100, entry));
    EXPECT_EQ("b", Payload(entry));

    const _dword each = (_dword) sizeof(TickHeader) + 1;
    // "c" and "d" already fill the two packets' bytes, so "e" pushes out "c".
    EXPECT_EQ(1u, Hold(0, 50, "e", 100, 2 * each)) << "room for two packets' bytes: the oldest goes";
    EXPECT_EQ(2u * each, mHeld.Bytes());
    // The count of 3 is "d", "e" and the new packet itself.
    EXPECT_EQ(3u, Hold(0, 60, std::string(3 * each, 'f'), 100, 2 * each)) << "too big on its own: it goes too";
    EXPECT_EQ(0u, mHeld.Number());
    Hold(0, 70, "g");
    Hold(0, 80, "h");
    mHeld.ReleaseAll();
    EXPECT_EQ(0u, mHeld.Number());
    EXPECT_EQ(buffersBefore, mBuffers.GetTotalBufferNumber());
}

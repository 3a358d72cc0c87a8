// Tessik::Pool: rotating slot handles (session, connection and task ids are
// pool slots), the full pool, and the checks on slot access.
#include "Common/Pool.h"

#include <gtest/gtest.h>

#include <vector>

using Tessik::Pool;

namespace
{

const _dword _FULL = Pool<int>::_INDEX_NONE;

// The iterator follows the order of insertion, so the slots need not come out ascending.
std::vector<_dword> UsedSlots(const Pool<int>& pool)
{
    std::vector<_dword> slots;
    for (Pool<int>::Iterator it = pool.GetHead(); it.Valid(); ++it)
        slots.push_back(it.Index());
    return slots;
}

}

TEST(ContainerPool, FreedSlotsWaitForTheRotation)
{
    Pool<int> pool(4);
    EXPECT_EQ(0u, pool.Add(10));
    EXPECT_EQ(1u, pool.Add(11));
    EXPECT_EQ(2u, pool.Add(12));
    pool.Remove(0);
    // Slot 0 is free, but the rotation stands at 3. It hands out 3 first and reaches 0 after
    // wrapping.
    EXPECT_EQ(3u, pool.Add(13));
    EXPECT_EQ(0u, pool.Add(14));
    EXPECT_EQ(_FULL, pool.Add(15));
    EXPECT_EQ(4u, pool.Number());
    EXPECT_EQ(14, pool[0]);
    EXPECT_EQ(13, pool[3]);
    EXPECT_EQ((std::vector<_dword>{1, 2, 3, 0}), UsedSlots(pool)) << "used slots in insertion order";
}

TEST(ContainerPool, RotationSkipsUsedSlots)
{
    Pool<int> pool(4);
    for (int i = 0; i < 4; i++)
        pool.Add(i);
    // Slots 2 and 1 are freed in that order but handed out as 1, then 2: the position of the
    // rotation decides, not the time of release.
    pool.Remove(2);
    pool.Remove(1);
    EXPECT_EQ(1u, pool.Add(20)) << "next free from slot 0 (after 3, wrapped) is 1";
    EXPECT_EQ(2u, pool.Add(21));
    EXPECT_EQ(_FULL, pool.Add(22));
}

TEST(ContainerPool, AFullPoolChangesNothing)
{
    Pool<int> pool(2);
    pool.Add(1);
    pool.Add(2);
    // The refused value must leave count, order and contents alone.
    EXPECT_EQ(_FULL, pool.Add(3));
    EXPECT_EQ((std::vector<_dword>{0, 1}), UsedSlots(pool));
    EXPECT_EQ(1, pool[0]);
    EXPECT_EQ(2, pool[1]);
    pool.Remove(1);
    EXPECT_EQ(1u, pool.Add(4)) << "the rotation had wrapped to 0, slot 0 is used, so 1";
}

TEST(ContainerPool, InsertAtAGivenSlot)
{
    Pool<int> pool(4);
    EXPECT_TRUE(pool.Insert(30, 2)) << "slots are made on first use";
    EXPECT_FALSE(pool.Insert(31, 2)) << "used slot";
    EXPECT_FALSE(pool.Insert(32, 4)) << "out of range";
    EXPECT_EQ(30, pool[2]);
    EXPECT_EQ(1u, pool.Number());
    // Had Insert moved the rotation behind slot 2, this Add would have returned 3.
    EXPECT_EQ(0u, pool.Add(33)) << "insertion does not move the rotation";
}

TEST(ContainerPool, SlotsThatHoldNothingAreRefused)
{
    Pool<int> unused(3);
    EXPECT_EQ(0, unused[1]) << "before first use";
    unused.Remove(1);
    // The count is unsigned, so lowering it for an unused slot would wrap it from 0 to a huge
    // number.
    EXPECT_EQ(0u, unused.Number());

    Pool<int> pool(3);
    pool.Add(5);
    // Slot 3 equals the size and is the first index out of range.
    for (_dword slot : {1u, 3u}) // free, out of range
    {
        EXPECT_FALSE(pool.Contains(slot)) << slot;
        EXPECT_EQ(0, pool[slot]) << slot;
        pool.Remove(slot);
        EXPECT_EQ(1u, pool.Number()) << slot;
    }
    EXPECT_TRUE(pool.Contains(0));
    EXPECT_EQ(5, pool[0]);
}

/*
 * Checks a hash table that keeps two orders at once: sorted chains for lookup and insertion order
 * for iteration. Nodes come from a pool that either grows by a block or, when told not to, refuses
 * the insertion. The tests pick small bucket and node counts, so that collisions and exhaustion
 * are certain to occur.
 */
#include "Utils/LSHash.h"

#include "tests/qlserver/Support/QLTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using QLFC::Utils::LSHash;

namespace
{

typedef LSHash<_dword> Table;

std::vector<_dword> Elements(const Table& table)
{
    std::vector<_dword> elements;
    for (Table::Iterator it = table.GetHead(); it.Valid(); ++it)
        elements.push_back(*it);
    return elements;
}

}

TEST(LSHashTest, EveryKeyIsFoundWhateverTheOrderOfInsertion)
{
    // A lookup stops at the first larger key of a chain, so every chain must
    // stay sorted however its keys arrive.
    const std::vector<_dword> orders[] = {{9, 1, 5, 3, 7}, {1, 3, 5, 7, 9}, {9, 7, 5, 3, 1}, {5, 9, 1, 7, 3}};
    // With one bucket all five keys share a chain, which tests the sorting hardest.
    for (_dword buckets : {1u, 2u, 3u})
    {
        for (const std::vector<_dword>& keys : orders)
        {
            Table table(10, buckets);
            for (_dword key : keys)
                ASSERT_TRUE(table.Insert(key, key * 10).Valid());
            for (_dword key : keys)
            {
                Table::Iterator found = table.Find(key);
                ASSERT_TRUE(found.Valid()) << "key " << key << " in " << buckets << " buckets";
                EXPECT_EQ(key * 10, *found);
            }
            // These keys lie below, between and above the stored ones, so a search has to end at
            // the front, in the middle and at the end of a chain.
            for (_dword missing : {0u, 2u, 4u, 6u, 8u, 10u})
                EXPECT_FALSE(table.Find(missing).Valid()) << missing;
        }
    }
}

TEST(LSHashTest, EqualKeysAreMatchedOnTheirElements)
{
    // One bucket puts key 3 into the same chain as both entries of key 5.
    Table table(4, 1);
    table.Insert(5, 1);
    table.Insert(5, 2);
    table.Insert(3, 3);
    EXPECT_EQ(1u, *table.Find(5));
    Table::Iterator second = table.Find(5, [](const _dword& e) { return e == 2; });
    ASSERT_TRUE(second.Valid());
    EXPECT_EQ(2u, *second);
    // Element 3 is in the chain, but under key 3, so the search for key 5 must not return it.
    EXPECT_FALSE(table.Find(5, [](const _dword& e) { return e == 3; }).Valid());
    Table::Iterator first = table.Find(5);
    table.Remove(first);
    // Remove resets the iterator it is given, so it cannot be used to step on.
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(2u, *table.Find(5));
}

TEST(LSHashTest, IterationFollowsInsertion)
{
    Table table(4, 3);
    for (_dword e : {30u, 10u, 20u, 40u})
        table.Insert(e, e);
    Table::Iterator it = table.Find(10);
    table.Remove(it);
    table.Insert(5, 5);
    // The later element 5 comes last, although a node from the middle was freed before it was
    // inserted.
    EXPECT_EQ(std::vector<_dword>({30, 20, 40, 5}), Elements(table));
    EXPECT_EQ(4u, table.Number());
}

TEST(LSHashTest, PoolGrowsByABlockWhenEveryNodeIsInUse)
{
    Table table(10, 10);
    EXPECT_EQ(10u, table.Capacity());
    for (_dword key = 1; key <= 11; key++)
        ASSERT_TRUE(table.Insert(key, key).Valid()) << key;
    // The eleventh insertion finds all 10 nodes in use and adds a block of 1000.
    EXPECT_EQ(1010u, table.Capacity());
    for (_dword key = 1; key <= 11; key++)
        EXPECT_TRUE(table.Find(key).Valid()) << key;
}

TEST(LSHashTest, ExhaustedPoolRefusesCleanlyAndReusesFreedNodes)
{
    // The third argument of 0 forbids growth, so the table stays at 2 nodes.
    Table table(2, 2, 0);
    table.Insert(1, 1);
    table.Insert(2, 2);
    {
        AssertRecorder asserts;
        EXPECT_FALSE(table.Insert(3, 3).Valid());
        EXPECT_TRUE(asserts.Reported(L"nodeNum > 0"));
    }
    EXPECT_EQ(2u, table.Number());
    EXPECT_EQ(std::vector<_dword>({1, 2}), Elements(table));
    // Frees and takes back one node each round. A single node lost on the way would make a later
    // insertion fail.
    for (_dword round = 0; round < 100; round++)
    {
        Table::Iterator it = table.Find(round % 2 == 0 ? 1 : 2);
        // Read before Remove, which invalidates the iterator.
        const _dword element = *it;
        table.Remove(it);
        ASSERT_TRUE(table.Insert(element, element).Valid()) << round;
    }
    EXPECT_EQ(2u, table.Capacity());
}

TEST(LSHashTest, ClearReturnsEveryNodeToThePool)
{
    // Exactly 3 nodes and no growth: the three insertions after Clear succeed only if it gave
    // every node back.
    Table table(3, 2, 0);
    for (_dword key : {1u, 2u, 3u})
        table.Insert(key, key);
    table.Clear();
    EXPECT_EQ(0u, table.Number());
    EXPECT_FALSE(table.Find(1).Valid());
    for (_dword key : {4u, 5u, 6u})
        EXPECT_TRUE(table.Insert(key, key).Valid()) << key;
    EXPECT_EQ(std::vector<_dword>({4, 5, 6}), Elements(table));
}

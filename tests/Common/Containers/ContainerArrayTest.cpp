// Tessik::Array: the growth steps, insertion and removal with the elements
// moving, and the binary search and sorted insertion that every sorted table of
// the engine (FixedHash buckets, string tables, package lists) relies on.
#include "Common/Array.h"
#include "Common/Pair.h"
#include "Source/Common/Text/String.h"

#include <gtest/gtest.h>

#include <vector>

using Tessik::Array;
using Tessik::Pair;
using Tessik::String;

namespace
{

// Taken from Array<int> but also compared with search results from Array<String>, so the constant
// has to be the same in both.
const _dword _NONE = Array<int>::_INDEX_NONE;

// The capacities an array passes through while number elements are appended.
std::vector<_dword> CapacitySteps(_dword size, _dword grow, _dword number)
{
    Array<_dword> array(size, grow);
    std::vector<_dword> steps;
    for (_dword i = 0; i < number; i++)
    {
        array.Append(i);
        // A capacity is recorded when it differs from the last one, so the list gets one entry per
        // allocation, however many elements fit in between.
        if (steps.empty() || steps.back() != array.AllocatedSize())
            steps.push_back(array.AllocatedSize());
    }
    for (_dword i = 0; i < number; i++)
        EXPECT_EQ(i, array[i]) << "element moved wrongly at growth";
    return steps;
}

Array<String> TextArray(const std::vector<const _char*>& texts)
{
    Array<String> array;
    for (const _char* text : texts)
        array.Append(text);
    return array;
}

std::vector<std::wstring> Texts(const Array<String>& array)
{
    std::vector<std::wstring> texts;
    for (_dword i = 0; i < array.Number(); i++)
        texts.push_back((const _char*) array[i]);
    return texts;
}

}

// The step doubles after each growth: 20 slots with step 10 go to 20 + 10 = 30, 30 + 20 = 50, 50 +
// 40 = 90 and 90 + 80 = 170. The 91st element is the one that no longer fits in 90 slots.
TEST(ContainerArray, GrowthStepsDoubleTheGrowStep)
{
    struct Case
    {
        _dword size, grow, number;
        std::vector<_dword> steps;
    } cases[] = {
        {20, 10, 91, {20, 30, 50, 90, 170}},
        {1, 1, 8, {1, 2, 4, 8}},
        {3, 5, 9, {3, 8, 18}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.steps, CapacitySteps(c.size, c.grow, c.number)) << c.size << "," << c.grow;
}

TEST(ContainerArray, NothingIsAllocatedBeforeTheFirstAppend)
{
    Array<int> array;
    EXPECT_EQ(0u, array.AllocatedSize());
    EXPECT_EQ(0u, array.Number());
    // A new data member that enlarges the object fails here.
    EXPECT_EQ(24u, sizeof(array));
}

TEST(ContainerArray, ZeroSizeOrStepStillMakesRoom)
{
    // The constructor reports these; the array must still hold what is appended.
    Array<_dword> sizeless(0, 10), stepless(2, 0);
    // Five elements overrun the two slots of stepless, so its third append must find room although
    // the step given was 0.
    for (_dword i = 0; i < 5; i++)
    {
        sizeless.Append(i);
        stepless.Append(i);
    }
    for (_dword i = 0; i < 5; i++)
    {
        EXPECT_EQ(i, sizeless[i]);
        EXPECT_EQ(i, stepless[i]);
    }
}

TEST(ContainerArray, AppendingAnOwnElementAcrossGrowth)
{
    Array<String> array(1, 1);
    array.Append(L"first");
    array.Append(array[0]); // grows: the argument lives in the old block
    // The two slots are full again, so this append grows to 4 and its argument too lies in the
    // block being replaced.
    array.Append(array[1]);
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"first", L"first"}), Texts(array));
}

TEST(ContainerArray, InsertMovesTheTailUp)
{
    struct Case
    {
        _dword index;
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, {L"x", L"a", L"b", L"c"}},
        {1, {L"a", L"x", L"b", L"c"}},
        {3, {L"a", L"b", L"c", L"x"}},
        {4, {L"a", L"b", L"c"}}, // beyond mNumber: reported, nothing inserted
    };
    for (const Case& c : cases)
    {
        for (_dword size : {3u, 20u}) // full (insertion grows) and with room
        {
            // With 3 slots the fourth element needs a new block; with 20 the tail shifts inside
            // the existing one. Both paths must give the same order.
            Array<String> array(size, 1);
            array.Append(L"a");
            array.Append(L"b");
            array.Append(L"c");
            array.Insert(L"x", c.index);
            EXPECT_EQ(c.expected, Texts(array)) << "index " << c.index << " size " << size;
        }
    }
}

// Inserting at 0 shifts "b" from slot 1 to slot 2 and "a" into slot 1. An insertion that read its
// argument after the shift would therefore store "a" instead of "b".
TEST(ContainerArray, InsertingAnOwnElementThatMoves)
{
    for (_dword size : {3u, 20u})
    {
        Array<String> array(size, 1);
        array.Append(L"a");
        array.Append(L"b");
        array.Append(L"c");
        array.Insert(array[1], 0);
        EXPECT_EQ((std::vector<std::wstring>{L"b", L"a", L"b", L"c"}), Texts(array)) << size;
    }
}

// Index 3 equals the element count, which Insert accepts as the end position but Remove refuses.
TEST(ContainerArray, RemoveMovesTheTailDown)
{
    struct Case
    {
        _dword index;
        std::vector<std::wstring> expected;
    } cases[] = {
        {0, {L"b", L"c"}},
        {1, {L"a", L"c"}},
        {2, {L"a", L"b"}},
        {3, {L"a", L"b", L"c"}}, // out of range: reported, nothing removed
    };
    for (const Case& c : cases)
    {
        Array<String> array = TextArray({L"a", L"b", L"c"});
        array.Remove(c.index);
        EXPECT_EQ(c.expected, Texts(array)) << c.index;
    }
}

TEST(ContainerArray, AccessOutOfRangeGivesScratchAndLeavesTheArray)
{
    Array<int> array;
    array.Append(7);
    EXPECT_EQ(0, array[1]);
    array[5] = 99;
    EXPECT_EQ(1u, array.Number());
    EXPECT_EQ(7, array[0]);
    // This array has no block at all, and the read must give 0 even though 99 was written through
    // an out-of-range access just above.
    Array<int> empty;
    EXPECT_EQ(0, empty[0]);
}

TEST(ContainerArray, AssignmentTakesTheCountersAndExactlyTheAllocatedSlots)
{
    Array<int> source(4, 3);
    for (int i = 0; i < 5; i++)
        source.Append(i); // 4 -> 7 slots, grow step now 6
    Array<int> copy(50, 50);
    copy.Append(1);
    copy = source;
    EXPECT_EQ(7u, copy.AllocatedSize());
    ASSERT_EQ(5u, copy.Number());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i, copy[i]);
    // Elements 5 and 6 fill the 7 slots and element 7 forces growth by the copied step, 7 + 6 =
    // 13. The target's own step of 50 would have given 57.
    for (int i = 5; i < 8; i++)
        copy.Append(i);
    EXPECT_EQ(13u, copy.AllocatedSize()) << "the grow step was copied";

    Array<int> empty, target;
    target.Append(1);
    target = empty;
    EXPECT_EQ(0u, target.AllocatedSize());
    EXPECT_EQ(0u, target.Number());
}

TEST(ContainerArray, ReserveAllocatesExactlyAndGrowsByTen)
{
    Array<int> array;
    array.Append(1);
    // Reserve also drops the contents: the element appended before it is gone from the count.
    array.Reserve(5);
    EXPECT_EQ(0u, array.Number());
    EXPECT_EQ(5u, array.AllocatedSize());
    for (int i = 0; i < 6; i++)
        array.Append(i);
    EXPECT_EQ(15u, array.AllocatedSize());
    array.Clear();
    array.Append(1);
    EXPECT_EQ(5u, array.AllocatedSize()) << "the reserved size is the new initial size";
}

TEST(ContainerArray, ClearStartsGrowthAgain)
{
    Array<int> array;
    for (int i = 0; i < 31; i++)
        array.Append(i);
    EXPECT_EQ(50u, array.AllocatedSize());
    array.Clear();
    EXPECT_EQ(0u, array.AllocatedSize());
    // The first 31 appends went through 20, 30 and 50 slots and left a step of 40. After Clear the
    // step is back at 10, so the 21st element makes 30 slots; the old step would have made 60.
    for (int i = 0; i < 21; i++)
        array.Append(i);
    EXPECT_EQ(30u, array.AllocatedSize());
}

TEST(ContainerArray, BinarySearchOverSmallArrays)
{
    // Present keys are found at their index; every gap between them misses.
    const std::vector<std::vector<const _char*>> arrays = {
        {}, {L"b"}, {L"b", L"d"}, {L"b", L"d", L"f"}, {L"b", L"d", L"f", L"h"}, {L"b", L"d", L"f", L"h", L"j"},
    };
    const _char* gaps[] = {L"a", L"c", L"e", L"g", L"i", L"k"};
    for (const std::vector<const _char*>& texts : arrays)
    {
        const Array<String> array = TextArray(texts);
        for (_dword i = 0; i < texts.size(); i++)
        {
            Array<String>::ConstIterator found = array.SearchAscending(texts[i]);
            ASSERT_TRUE(found.Valid()) << texts.size() << " elements, key " << i;
            EXPECT_EQ(i, found.mIndex);
            EXPECT_TRUE(*found == texts[i]);
        }
        // gaps[i] sorts directly before texts[i], and the last gap tried sorts behind the final
        // element, hence the <=. For the empty array that leaves one lookup, "a".
        for (_dword i = 0; i <= texts.size(); i++)
            EXPECT_EQ(_NONE, array.SearchAscending(gaps[i]).mIndex) << texts.size() << " elements, gap " << i;
    }
}

TEST(ContainerArray, BinarySearchComparesCodeUnitsExactly)
{
    // TextArray appends without sorting, so the texts must be written here in code unit order,
    // capitals before small letters. "Abc" would match if case were ignored, and "ab" if a prefix
    // were enough.
    Array<String> array = TextArray({L"", L"ABC", L"abc", L"abd"});
    EXPECT_EQ(0u, array.SearchAscending(_null).mIndex) << "a null key is the empty text";
    EXPECT_EQ(1u, array.SearchAscending(L"ABC").mIndex);
    EXPECT_EQ(2u, array.SearchAscending(L"abc").mIndex);
    EXPECT_EQ(_NONE, array.SearchAscending(L"Abc").mIndex);
    EXPECT_EQ(_NONE, array.SearchAscending(L"ab").mIndex);
}

TEST(ContainerArray, BinarySearchFindsNoRemovedElement)
{
    Array<String> array = TextArray({L"a", L"b"});
    array.Remove(1);
    EXPECT_EQ(_NONE, array.SearchAscending(L"b").mIndex) << "the stale slot behind the end";
    // RemoveAll leaves the block in place, whereas Clear gives it up, so the search must go by the
    // element count and not by what the slots still hold.
    array.RemoveAll();
    EXPECT_EQ(_NONE, array.SearchAscending(L"a").mIndex) << "slot 0 of an emptied block";
    Array<String> never;
    EXPECT_EQ(_NONE, never.SearchAscending(L"a").mIndex) << "no block at all";
}

TEST(ContainerArray, SortedInsertionKeepsAscendingOrder)
{
    // Every absent key into arrays of 0 to 3 elements: the index returned and
    // the order afterwards.
    const std::vector<std::vector<const _char*>> arrays = {{}, {L"b"}, {L"b", L"d"}, {L"b", L"d", L"f"}};
    const _char* keys[] = {L"a", L"c", L"e", L"g"};
    for (const std::vector<const _char*>& texts : arrays)
    {
        // keys[k] sorts directly before texts[k], or behind the last text when k equals the size,
        // so k is also the index that InsertAscending must return.
        for (_dword k = 0; k <= texts.size(); k++)
        {
            Array<String> array = TextArray(texts);
            EXPECT_EQ(k, array.InsertAscending(keys[k])) << texts.size() << " elements, key " << k;
            std::vector<std::wstring> expected(texts.begin(), texts.end());
            expected.insert(expected.begin() + k, keys[k]);
            EXPECT_EQ(expected, Texts(array));
        }
    }
}

TEST(ContainerArray, SortedInsertionOfManyKeysInAnyOrder)
{
    Array<Pair<_dword, int>> array;
    // 1009 is prime and i stays below it, so no two products leave the same remainder. The keys
    // start 0, 397, 794, 182, 579.
    for (int i = 0; i < 200; i++)
        array.InsertAscending(Pair<_dword, int>((i * 397) % 1009, i)); // distinct keys in scattered order
    ASSERT_EQ(200u, array.Number());
    for (_dword i = 1; i < array.Number(); i++)
        EXPECT_LT(array[i - 1].mObject1, array[i].mObject1);
    // The search takes the bare key, the pair's first member, while insertion takes the whole
    // pair.
    for (_dword i = 0; i < array.Number(); i++)
        EXPECT_EQ(i, array.SearchAscending(array[i].mObject1).mIndex);
}

namespace
{
// Highest first: any order class with Lookup, KeyOf and Compare serves.
class Descending
{
public:
    typedef int Lookup;
    static int KeyOf(int element) { return element; }
    // A negative result puts the element before the key: for element 9 and key 7 it is 7 - 9 = -2,
    // so 9 comes first.
    static int Compare(int element, int key) { return key - element; }
};
}

TEST(ContainerArray, AnotherOrderClassSortsAndSearches)
{
    Array<int> array;
    for (int value : {5, 1, 9, 3, 7})
        array.InsertAscending<Descending>(value);
    std::vector<int> values;
    for (_dword i = 0; i < array.Number(); i++)
        values.push_back(array[i]);
    EXPECT_EQ((std::vector<int>{9, 7, 5, 3, 1}), values);
    // The search needs the order class the array was sorted with, since a binary search under
    // another order would turn to the wrong half. The absent key 4 falls between 5 and 3.
    EXPECT_EQ(1u, array.SearchAscending<Descending>(7).mIndex);
    EXPECT_EQ(_NONE, array.SearchAscending<Descending>(4).mIndex);
}

// Tessik::Hash and Tessik::FixedHash: bucket choice through the engine's string
// hash, hash-ordered bucket chains, exact key matching, and the sorted buckets
// of the fixed table with text and digest keys.
#include "Common/FixedHash.h"
#include "Common/Hash.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

using Tessik::FixedHash;
using Tessik::Hash;
using Tessik::MD5Code;
using Tessik::String;
using Tessik::StringQuery;

namespace
{

typedef Hash<String, int> TextHash;

// The names differ in nothing but the number, so distinct values of i give distinct keys.
std::wstring Name(int i)
{
    return L"res\\file" + std::to_wstring(i) + L".dat";
}

// The node at the head of the bucket chain that node is on.
TextHash::Node* BucketHead(TextHash::Node* node)
{
    // Two nodes are on the same chain exactly when this walk ends at the same node for both, which
    // lets a test compare buckets without knowing their index. The node must not be null.
    while (node->mBucketPrev != _null)
        node = node->mBucketPrev;
    return node;
}

}

TEST(ContainerHash, TheBucketIsTheStringHashModuloTheBucketCount)
{
    // Keys whose hashes agree modulo 10 share a chain; the others do not.
    TextHash table(10);
    // The iterators are kept while further keys go in, so the test also relies on insertion
    // leaving existing nodes where they are.
    std::vector<TextHash::Iterator> nodes;
    std::vector<std::wstring> names;
    // Forty keys in ten buckets must share some, so the comparison below meets pairs on one chain
    // whatever the hash gives.
    for (int i = 0; i < 40; i++)
    {
        names.push_back(Name(i));
        nodes.push_back(table.Insert(names.back().c_str(), i));
    }
    for (int i = 0; i < 40; i++)
    {
        const _dword code = StringQuery::HashCode(names[i].c_str());
        // The node keeps the full hash code, not the remainder that picks the bucket.
        EXPECT_EQ(code, nodes[i].mNode->mHashCode);
        for (int j = 0; j < 40; j++)
        {
            const bool same = code % 10 == StringQuery::HashCode(names[j].c_str()) % 10;
            EXPECT_EQ(same, BucketHead(nodes[i].mNode) == BucketHead(nodes[j].mNode)) << i << " " << j;
        }
    }
}

TEST(ContainerHash, BucketChainsAscendByHashAndKeepInsertionOrderForEqualHashes)
{
    TextHash table(1); // one chain holds everything
    for (int i = 0; i < 50; i++)
        table.Insert(Name(i).c_str(), i);
    table.Insert(L"twin", 1);
    // Insert accepts a key that is already present and adds a second node instead of replacing the
    // value.
    table.Insert(L"twin", 2);
    TextHash::Node* node = BucketHead(table.Find(L"twin").mNode);
    // The count starts at 1 because the loop counts steps from one node to the next and stops at
    // the tail: 50 names and two twins make 52.
    _dword count = 1;
    for (; node->mBucketNext != _null; node = node->mBucketNext, count++)
        EXPECT_LE(node->mHashCode, node->mBucketNext->mHashCode);
    EXPECT_EQ(52u, count);

    TextHash::Iterator first = table.Find(L"twin");
    EXPECT_EQ(1, *first) << "the first inserted of equal keys is found";
    table.Remove(first);
    EXPECT_FALSE(first.Valid());
    EXPECT_EQ(2, *table.Find(L"twin"));
}

TEST(ContainerHash, KeysThatDifferInCaseAreDifferentKeys)
{
    TextHash table(10);
    table.Insert(L"KEY", 1);
    // "Key" has the same hash as the stored "KEY", so this lookup reaches the right chain and must
    // still reject the node by comparing the text.
    EXPECT_FALSE(table.Find(L"Key").Valid());
    table.Insert(L"Key", 2);
    EXPECT_EQ(table.Find(L"Key").mNode->mHashCode, table.Find(L"KEY").mNode->mHashCode);
    EXPECT_EQ(2, *table.Find(L"Key"));
    EXPECT_EQ(1, *table.Find(L"KEY"));
    EXPECT_FALSE(table.Find(L"key").Valid());
}

TEST(ContainerHash, RemoveRelinksBucketAndList)
{
    TextHash table(1);
    for (int i = 0; i < 5; i++)
        table.Insert(Name(i).c_str(), i);
    // In insertion order these are the head, the tail and then the middle of the remaining 1, 2,
    // 3, so each way of relinking the list is used once.
    for (int removed : {0, 4, 2})
    {
        TextHash::Iterator it = table.Find(Name(removed).c_str());
        ASSERT_TRUE(it.Valid());
        table.Remove(it);
    }
    std::vector<int> values;
    // This walk follows the list through the whole table in insertion order; the lookups further
    // down follow the bucket chain. A node unlinked from one but not the other would show up in
    // one of the two checks.
    for (TextHash::Iterator it = table.GetHead(); it.Valid(); ++it)
        values.push_back(*it);
    EXPECT_EQ((std::vector<int>{1, 3}), values);
    EXPECT_EQ(2u, table.Number());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i == 1 || i == 3, table.Find(Name(i).c_str()).Valid()) << i;
}

TEST(ContainerHash, NumberKeysAndKeyedAccess)
{
    Hash<_dword, String> table(67);
    // Steps of 3 from 101000 to 101297 give 100 keys. 101003 is among them and 101004 is not.
    for (_dword code = 101000; code < 101300; code += 3)
        table.Insert(code, L"text");
    EXPECT_EQ(100u, table.Number());
    EXPECT_TRUE(table[101003] == L"text");
    table[101003] = L"changed";
    EXPECT_TRUE(*table.Find(101003) == L"changed");
    EXPECT_FALSE(table.Find(101004).Valid());
    EXPECT_EQ(0u, table[101004].Length()) << "a missing key gives scratch";
    // Reading a missing key through the index operator must not insert it, so the count is
    // unchanged.
    EXPECT_EQ(100u, table.Number());
}

TEST(ContainerHash, ClearEmptiesAndTheTableIsReusable)
{
    TextHash table(36027);
    for (int i = 0; i < 1000; i++)
        table.Insert(Name(i).c_str(), i);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(i, *table.Find(Name(i).c_str()));
    table.Clear();
    EXPECT_EQ(0u, table.Number());
    EXPECT_FALSE(table.GetHead().Valid());
    // A bucket head left set by Clear would lead this lookup to a node that is gone from the
    // table.
    EXPECT_FALSE(table.Find(Name(7).c_str()).Valid());
    table.Insert(Name(7).c_str(), 70);
    EXPECT_EQ(70, *table.Find(Name(7).c_str()));
}

namespace
{

typedef FixedHash<String, int> TextTable;
typedef FixedHash<MD5Code, int> DigestTable;

// Sets the first two words and leaves the rest as the constructor made it. Two digests built from
// the same arguments match only if that rest is the same each time.
MD5Code Digest(_dword a, _dword b)
{
    MD5Code code;
    code.mA = a;
    code.mB = b;
    return code;
}

}

TEST(ContainerFixedHash, TextKeysPickTheirBucketByTheStringHash)
{
    EXPECT_EQ(StringQuery::HashCode(L"vkob\\data\\a.dat") % 3907, TextTable::BucketOf(L"vkob\\data\\a.dat"));
    EXPECT_EQ(TextTable::BucketOf(L"ABC"), TextTable::BucketOf(L"abc"));

    std::unique_ptr<TextTable> table(new TextTable);
    table->Insert(L"abc", 1);
    table->Insert(L"ABC", 2);
    // "abc" went in first, yet "ABC" holds slot 0, because capitals have the lower code units and
    // the bucket does not keep insertion order.
    const TextTable::Entry& first = table->Bucket(TextTable::BucketOf(L"abc"))[0];
    EXPECT_TRUE(first.mObject1 == L"ABC") << "the bucket is sorted by code units";
    EXPECT_EQ(1, *table->Find(L"abc"));
    EXPECT_EQ(2, *table->Find(L"ABC"));
    EXPECT_EQ(_null, table->Find(L"Abc"));
}

TEST(ContainerFixedHash, CountersCountInsertionsSinceClear)
{
    std::unique_ptr<TextTable> table(new TextTable);
    for (int i = 0; i < 5000; i++)
        table->Insert(Name(i).c_str(), i);
    // The longest bucket is measured directly, as a check on the counter. With 5000 entries in
    // 3907 buckets it holds at least two.
    _dword longest = 0;
    for (_dword b = 0; b < TextTable::_BUCKET_NUMBER; b++)
        longest = table->Bucket(b).Number() > longest ? table->Bucket(b).Number() : longest;
    EXPECT_EQ(5000u, table->EntryNumber());
    EXPECT_EQ(longest, table->LongestBucket());
    for (int i = 0; i < 5000; i++)
        ASSERT_EQ(i, *table->Find(Name(i).c_str())) << i;

    for (int i = 0; i < 5000; i += 2)
        EXPECT_TRUE(table->Remove(Name(i).c_str()));
    EXPECT_FALSE(table->Remove(Name(0).c_str()));
    // After the removals 2500 entries are left while EntryNumber still gives 5000, so it must not
    // be used as the number of entries present.
    EXPECT_EQ(5000u, table->EntryNumber()) << "removals do not lower the counters";
    EXPECT_EQ(longest, table->LongestBucket());
    for (int i = 0; i < 5000; i++)
        EXPECT_EQ(i % 2 == 1, table->Find(Name(i).c_str()) != _null) << i;
}

TEST(ContainerFixedHash, ClearEmptiesLookupsAndKeepsBucketStorage)
{
    std::unique_ptr<TextTable> table(new TextTable);
    table->Insert(L"kept", 1);
    const _dword bucket = TextTable::BucketOf(L"kept");
    table->Clear();
    EXPECT_EQ(_null, table->Find(L"kept")) << "the stale entry in slot 0 is not found";
    EXPECT_EQ(0u, table->EntryNumber());
    EXPECT_EQ(0u, table->LongestBucket());
    // The bucket's count is 0 but its 20 slots remain, so Find has to respect the count to miss
    // the old entry.
    EXPECT_EQ(0u, table->Bucket(bucket).Number());
    EXPECT_EQ(20u, table->Bucket(bucket).AllocatedSize()) << "the storage stays";
    table->Insert(L"again", 2);
    EXPECT_EQ(2, *table->Find(L"again"));
    EXPECT_EQ(_null, table->Find(L"never inserted into an unused bucket"));
}

TEST(ContainerFixedHash, DigestKeysUseTheFirstWordAndByteOrder)
{
    EXPECT_EQ(123456789u % 3907, DigestTable::BucketOf(Digest(123456789, 0)));

    // One bucket: the first words agree. Byte order puts 0x0100 before 0x0002
    // (the low byte comes first in memory).
    const _dword seconds[] = {0x00000002, 0x00000100, 0x01000000, 0x00000001, 0xFFFFFFFF};
    std::unique_ptr<DigestTable> table(new DigestTable);
    // 3907 * 5 + 11 leaves remainder 11, hence bucket 11. In memory the second words read 02 00 00
    // 00, 00 01 00 00, 00 00 00 01, 01 00 00 00 and FF FF FF FF, so the sorted bucket holds the
    // values 2, 1, 3, 0, 4, which is not numeric order.
    for (int i = 0; i < 5; i++)
        table->Insert(Digest(3907 * 5 + 11, seconds[i]), i);
    const Tessik::Array<DigestTable::Entry>& bucket = table->Bucket(11);
    ASSERT_EQ(5u, bucket.Number());
    for (_dword i = 1; i < bucket.Number(); i++)
        EXPECT_LT(memcmp(&bucket[i - 1].mObject1, &bucket[i].mObject1, 16), 0) << i;
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i, *table->Find(Digest(3907 * 5 + 11, seconds[i])));
    EXPECT_EQ(_null, table->Find(Digest(3907 * 5 + 11, 7)));
    // First word 11 also picks bucket 11, and second word 2 matches a stored entry, but the first
    // words differ, so the bucket alone must not decide a match.
    EXPECT_EQ(_null, table->Find(Digest(11, 2)));
}

TEST(ContainerFixedHash, EqualKeysSitTogetherAndLeaveByValue)
{
    // One bucket; keys repeated in scattered order.
    const _dword seconds[] = {5, 1, 5, 9, 5, 1, 3};
    std::unique_ptr<DigestTable> table(new DigestTable);
    // Key 5 receives the values 0, 2 and 4, key 1 the values 1 and 5, key 9 the value 3 and key 3
    // the value 6.
    for (int i = 0; i < 7; i++)
        table->InsertBeside(Digest(11, seconds[i]), i);
    const Tessik::Array<DigestTable::Entry>& bucket = table->Bucket(11);
    ASSERT_EQ(7u, bucket.Number());
    // Equal neighbours are expected here, so the comparison allows 0, unlike the strict one for
    // distinct digests.
    for (_dword i = 1; i < bucket.Number(); i++)
        EXPECT_LE(memcmp(&bucket[i - 1].mObject1, &bucket[i].mObject1, 16), 0) << i;
    EXPECT_EQ(7u, table->EntryNumber());
    EXPECT_EQ(7u, table->LongestBucket());

    // Both key and value must match. Of the entries under key 5, value 4 goes first, then 0, and
    // Find is left with 2.
    EXPECT_TRUE(table->RemoveEntry(Digest(11, 5), 4));
    EXPECT_FALSE(table->RemoveEntry(Digest(11, 5), 4));
    EXPECT_FALSE(table->RemoveEntry(Digest(11, 5), 1)) << "value 1 is under another key";
    EXPECT_TRUE(table->RemoveEntry(Digest(11, 5), 0));
    ASSERT_NE(nullptr, table->Find(Digest(11, 5)));
    EXPECT_EQ(2, *table->Find(Digest(11, 5)));
    EXPECT_TRUE(table->RemoveEntry(Digest(11, 5), 2));
    EXPECT_EQ(nullptr, table->Find(Digest(11, 5)));
    // Seven entries less the three under key 5 leave two under key 1 and one each under 3 and 9.
    EXPECT_EQ(4u, bucket.Number());
}

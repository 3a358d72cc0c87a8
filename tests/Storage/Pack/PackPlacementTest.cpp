// Where a pack archive puts records: the freed slot of a rewrite, the split
// rule of free blocks, asynchronous writes that never split, and free blocks
// merged after deletes in any order. The file's bytes are read directly.
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Storage/AsyncIO/AsyncIOManager.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using StorageTest::Bytes;
using StorageTest::GetDword;
using Tessik::PackArchive;

namespace
{

const unsigned int kLive = 0x00445355;

// The bytes a record of a one-unit name and size data bytes takes after its tag
// and L (n = 2N + 26 + S).
unsigned int RecordLength(unsigned int size)
{
    return 2 + 26 + size;
}

class PackPlacementTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPack.reset(new PackArchive(mLock, &mAsync));
        ASSERT_TRUE(mPack->CreateArchive(PathOf(L"place.qlp").c_str(), L""));
    }

    void Write(const wchar_t* name, unsigned int size, volatile _dword* flag = nullptr)
    {
        const std::string data(size, (char) name[0]);
        ASSERT_TRUE(mPack->WriteResource(name, data.data(), size, nullptr, flag));
        if (flag != nullptr)
        {
            ASSERT_EQ(1u, StorageTest::WaitForFlag(*flag));
        }
    }

    Bytes File() const { return StorageTest::ReadBytes(PathOf(L"place.qlp")); }

    Tessik::AsyncIOManager mAsync;
    std::unique_ptr<PackArchive> mPack;
};

}

TEST_F(PackPlacementTest, ARewriteOfTheSameSizeTakesTheOldSlot)
{
    Write(L"a", 100);
    Write(L"b", 50);
    const size_t size = File().size();
    Write(L"a", 100);
    const Bytes bytes = File();
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(kLive, GetDword(bytes, 16));
    EXPECT_EQ(RecordLength(100), GetDword(bytes, 20));
}

TEST_F(PackPlacementTest, ABlockIsSplitOnlyWhenAtLeast102400BytesWouldBeSpare)
{
    struct Case
    {
        unsigned int spare;
        bool async;
        bool split;
    } cases[] = {
        { 102399, false, false },
        { 102400, false, true },
        { 102400, true, false },
    };
    for (const Case& each : cases)
    {
        SetUp();
        const unsigned int n = RecordLength(100);
        // The block to reuse: a deleted record of L = n + spare, kept from the
        // end of the pack by a record behind it.
        Write(L"f", n + each.spare - RecordLength(0));
        Write(L"z", 1);
        ASSERT_TRUE(mPack->DeleteResource(L"f"));
        volatile _dword flag = 0;
        Write(L"r", 100, each.async ? &flag : nullptr);
        const Bytes bytes = File();
        EXPECT_EQ(kLive, GetDword(bytes, 16)) << each.spare;
        EXPECT_EQ(each.split ? n : n + each.spare, GetDword(bytes, 20)) << each.spare;
        if (each.split)
        {
            EXPECT_EQ(0u, GetDword(bytes, 16 + 8 + n)) << each.spare;
            EXPECT_EQ(each.spare - 8, GetDword(bytes, 16 + 8 + n + 4)) << each.spare;
        }
    }
}

TEST_F(PackPlacementTest, TheExampleBlockOf200000SplitsInto300AndTheRest)
{
    const unsigned int n = 300;
    Write(L"f", 200000 - RecordLength(0));
    Write(L"z", 1);
    ASSERT_TRUE(mPack->DeleteResource(L"f"));
    Write(L"r", n - RecordLength(0));
    const Bytes bytes = File();
    EXPECT_EQ(300u, GetDword(bytes, 20));
    EXPECT_EQ(0u, GetDword(bytes, 16 + 308));
    EXPECT_EQ(199692u, GetDword(bytes, 16 + 308 + 4));
}

TEST_F(PackPlacementTest, AdjacentFreedRecordsMergeInAnyOrder)
{
    const wchar_t* orders[][3] = {
        { L"a", L"c", L"b" }, { L"c", L"a", L"b" }, { L"b", L"a", L"c" }, { L"a", L"b", L"c" }, { L"c", L"b", L"a" },
    };
    for (const auto& order : orders)
    {
        SetUp();
        Write(L"a", 10);
        Write(L"b", 20);
        Write(L"c", 30);
        Write(L"z", 1);
        for (const wchar_t* name : order)
            ASSERT_TRUE(mPack->DeleteResource(name));
        const unsigned int whole = RecordLength(10) + RecordLength(20) + RecordLength(30) + 16;
        const Bytes bytes = File();
        EXPECT_EQ(0u, GetDword(bytes, 16)) << order[0] << order[1] << order[2];
        EXPECT_EQ(whole, GetDword(bytes, 20)) << order[0] << order[1] << order[2];
        // One block: a record needing all of it lands at its start.
        const size_t size = bytes.size();
        Write(L"w", whole - RecordLength(0));
        EXPECT_EQ(size, File().size());
        EXPECT_EQ(kLive, GetDword(File(), 16));
    }
}

TEST_F(PackPlacementTest, DeletingTheOnlyResourceCutsThePackToItsHeader)
{
    Write(L"a", 1000);
    ASSERT_TRUE(mPack->DeleteResource(L"a"));
    EXPECT_EQ(16u, File().size());
    EXPECT_EQ(0u, mPack->GetResourceNumber());
    EXPECT_FALSE(mPack->DeleteResource(L"a"));
}

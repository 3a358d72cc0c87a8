// Pack archives written by the archive itself: the bytes of a closed pack,
// reopening through the dictionary, names and prefixes, streams, rewrites that
// fail, asynchronous writes and what deleting or closing does to them, and
// the dictionary of many records written out of order.
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Storage/Support/CountingResourceManager.h"
#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/StorageTestSupport.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using StorageTest::Bytes;
using StorageTest::GetDword;
using StorageTest::PackBytes;
using Tessik::ByteBuffer;
using Tessik::IDataStream;
using Tessik::MD5Code;
using Tessik::PackArchive;

namespace
{

// The tests share one path, so a pack is closed before the next one opens the same file. The close
// comes with the end of the unique_ptr and writes the dictionary record and the trailer. That is
// why many tests keep the first pack in a block of its own, or reset it before Reopen or
// DropTrailer.
class PackArchiveTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    std::wstring Path() const { return PathOf(L"pack.qlp"); }

    // EXPECT is used here and in Reopen because ASSERT returns without a value, which does not
    // compile in a function that returns a pointer. A pack that failed to open is still handed
    // back, with the failure recorded.
    std::unique_ptr<PackArchive> Create(const wchar_t* logic = L"", Tessik::AsyncIOManager* async = nullptr)
    {
        std::unique_ptr<PackArchive> pack(new PackArchive(mLock, async));
        EXPECT_TRUE(pack->CreateArchive(Path().c_str(), logic));
        return pack;
    }

    std::unique_ptr<PackArchive> Reopen(const wchar_t* logic = L"", Tessik::AsyncIOManager* async = nullptr)
    {
        std::unique_ptr<PackArchive> pack(new PackArchive(mLock, async));
        EXPECT_TRUE(pack->OpenArchive(Path().c_str(), logic, 0, 0));
        return pack;
    }

    // Also called while a pack is open, to see the records before the close adds the dictionary.
    Bytes File() const { return StorageTest::ReadBytes(Path()); }

    // A name the pack does not list reads as "<absent>", which keeps it apart from an empty
    // resource, read as an empty string.
    static std::string Read(PackArchive& pack, const wchar_t* name) { return StorageTest::ReadResource(pack, name); }

    // Removes the trailer so that the next open scans the records.
    void DropTrailer()
    {
        // The pack must be closed by now, or there is no trailer to cut. Just the 16 trailer bytes
        // go: the dictionary stays in the file as a record like the others, so a scan lists it as
        // one more resource.
        Bytes bytes = File();
        bytes.resize(bytes.size() - 16);
        StorageTest::WriteBytes(Path(), bytes);
    }
};

// A checksum that is not computed from data: Sum(0x100) holds 0x100, 0x101, 0x102 and 0x103. A
// test that reads it back knows the pack returned the stored value, and the first word is enough
// to rebuild the rest.
MD5Code Sum(unsigned int first)
{
    MD5Code sum;
    sum.mA = first;
    sum.mB = first + 1;
    sum.mC = first + 2;
    sum.mD = first + 3;
    return sum;
}

// One live record as the dictionary must list it.
struct Listed
{
    unsigned int mOffset;
    // Counts what follows the 8 bytes at the start of the record: 26 fixed bytes, two for each
    // unit of the name, and the data.
    unsigned int mLength;
    unsigned int mSize;
    // The argument that Sum takes to give the whole checksum.
    unsigned int mChecksumWord;
};

// The unpacked data of the dictionary record a closed pack ends with.
Bytes DictionaryData(const Bytes& file)
{
    // The trailer is 16 bytes long and holds the offset of the dictionary record 8 bytes before
    // the end of the file.
    const size_t dictionary = GetDword(file, file.size() - 8);
    const size_t nameUnits = 18; // <<QLP_DICTIONARY>>
    // Skips tag and length (8 bytes), the name count (4), the 18 units of the name and its
    // terminating zero unit (2).
    const size_t sizeAt = dictionary + 12 + 2 * nameUnits + 2;
    // The data size (4 bytes) and the checksum (16) stand before the data.
    const size_t dataAt = sizeAt + 4 + 16;
    const unsigned int size = GetDword(file, sizeAt);
    ByteBuffer data;
    // Only the packed bytes go into the buffer, since Decompress works in place and would take the
    // trailer for data.
    data.Append(file.data() + dataAt, size);
    EXPECT_TRUE(Tessik::Compression::Decompress(data));
    return Bytes(data.GetData(), data.GetData() + data.GetSize());
}

}

TEST_F(PackArchiveTest, TheSmallExamplePackIsWrittenByteForByte)
{
    // Must exist before the pack is closed, because the line looked for at the end is logged
    // during the close.
    DebugOutputCapture capture;
    const MD5Code sum = Sum(0x100);
    // The temporary pack lives until the end of this statement, so the dictionary and the trailer
    // are in the file before File() reads it.
    Create()->WriteResource(L"a.txt", "abc", 3, &sum, nullptr);

    PackBytes expected;
    ASSERT_EQ(16u, expected.AddRecord(L"a.txt", "abc", 0x100));
    Bytes items;
    // The record starts behind the 16 header bytes. Its length is 2 * 5 + 26 + 3 = 39, and its
    // data starts at 16 + 8 + 36 = 60.
    StorageTest::AddEntryItem(items, L"a.txt", 16, 39, 60, 3, 0x100);
    // An item takes 38 bytes and two for each unit of the name: 38 + 2 * 5 = 48.
    ASSERT_EQ(48u, items.size());
    ByteBuffer packed;
    packed.Append(items.data(), (_dword) items.size());
    // Packed by the same routine instead of compared with fixed bytes, so the test pins the layout
    // of the pack and not the output of the compressor.
    Tessik::Compression::Compress(packed, 1.0f);
    // The dictionary follows the only record: 16 + 8 + 39 = 63.
    ASSERT_EQ(63u, expected.AddDictionary(Bytes(packed.GetData(), packed.GetData() + packed.GetSize())));
    EXPECT_EQ(expected.Get(), File());
    EXPECT_TRUE(capture.Contains(L"[RM] Build Resource Dictionary OK : " + StorageTest::Lowercase(Path()) + L"\r\n"));
}

TEST_F(PackArchiveTest, ReopeningReadsTheDictionaryAndTheFirstChangeCutsIt)
{
    {
        // Ends with this block, which writes the dictionary that the rest of the test depends on.
        std::unique_ptr<PackArchive> pack = Create();
        const MD5Code one = Sum(0x10), two = Sum(0x20);
        pack->WriteResource(L"one.bin", "1111", 4, &one, nullptr);
        pack->WriteResource(L"two.bin", "22", 2, &two, nullptr);
    }
    const Bytes closed = File();
    const unsigned int dictionary = GetDword(closed, closed.size() - 8);
    // Spoil the checksum stored in the first record: only a scan would see it.
    Bytes spoiled = closed;
    // Steps over the header (16), tag and length (8), the name count (4), seven units, the
    // terminator (2) and the data size (4), to the first checksum byte at 48. The dictionary keeps
    // its own copy of the checksum, so the two now differ.
    spoiled[16 + 8 + 4 + 2 * 7 + 2 + 4] ^= 0xFF;
    StorageTest::WriteBytes(Path(), spoiled);

    std::unique_ptr<PackArchive> pack = Reopen();
    MD5Code sum;
    ASSERT_TRUE(pack->SearchResource(L"one.bin", nullptr, &sum));
    EXPECT_EQ(Sum(0x10), sum);
    // Opening and searching leave the file as it was; the dictionary is cut by the write below.
    EXPECT_EQ(spoiled.size(), File().size());
    ASSERT_TRUE(pack->WriteResource(L"three.bin", "3", 1, nullptr, nullptr));
    // The new record starts where the dictionary stood. The first two records take 52 and 50
    // bytes, so the dictionary was at 118, and the file is now 118 + 8 + 18 + 26 + 1 = 171 bytes
    // long. A dictionary left in place would make it longer.
    EXPECT_EQ(dictionary + 8 + 2 * 9 + 26 + 1u, File().size());
}

TEST_F(PackArchiveTest, ALogicPrefixIsStrippedAndStreamsCarryIt)
{
    {
        std::unique_ptr<PackArchive> pack = Create(L"/VKGameMain\\");
        // The logic name is kept in lower case and without the slashes around it.
        EXPECT_STREQ(L"vkgamemain", pack->GetLogicName());
        // One name is given with the prefix and the other without; both are then found by the
        // short name.
        ASSERT_TRUE(pack->WriteResource(L"vkgamemain\\data\\b.txt", "old", 3, nullptr, nullptr));
        ASSERT_TRUE(pack->WriteResource(L"data\\a.txt", "a", 1, nullptr, nullptr));
        IDataStream* stream = pack->OpenResource(L"data\\a.txt");
        ASSERT_NE(nullptr, stream);
        EXPECT_STREQ(L"vkgamemain\\data\\a.txt", stream->GetName());
        stream->Destroy(1);
        // Found by the name without the prefix; a rewrite keeps the prefix.
        EXPECT_EQ("old", Read(*pack, L"data\\b.txt"));
        ASSERT_TRUE(pack->WriteResource(L"data\\b.txt", "new", 3, nullptr, nullptr));
    }
    // Scanned as a root pack, the new record shows the name it was written with.
    DropTrailer();
    // With an empty logic name nothing is stripped, so the names appear as they stand in the
    // records.
    std::unique_ptr<PackArchive> scanned = Reopen(L"");
    EXPECT_EQ("new", Read(*scanned, L"vkgamemain\\data\\b.txt"));
    EXPECT_EQ("<absent>", Read(*scanned, L"data\\b.txt"));
}

TEST_F(PackArchiveTest, AStreamStaysInsideItsRecordAndNeverChangesTheChecksum)
{
    std::unique_ptr<PackArchive> pack = Create();
    const MD5Code seven = Sum(7);
    ASSERT_TRUE(pack->WriteResource(L"first", "0123456789", 10, &seven, nullptr));
    ASSERT_TRUE(pack->WriteResource(L"second", "after", 5, nullptr, nullptr));
    // The record holds 10 bytes and has another right behind it, so an access past its end would
    // touch "second".
    IDataStream* stream = pack->OpenResource(L"first");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(nullptr, stream->GetBuffer());
    char buffer[16] = {};
    EXPECT_FALSE(stream->ReadAt(buffer, 11, 0));
    // Starts inside the record but would end at 9 + 2 = 11, one byte too far. The write at 8 ends
    // exactly at 10 and is allowed.
    EXPECT_FALSE(stream->WriteAt("xx", 2, 9));
    EXPECT_TRUE(stream->WriteAt("AB", 2, 8));
    ByteBuffer wrongSize;
    wrongSize.Append("abc", 3);
    // WriteAll is refused for 3 bytes, as the record has room for exactly 10.
    EXPECT_FALSE(stream->WriteAll(wrongSize, 0));
    MD5Code sum;
    stream->GetChecksum(&sum);
    // The data has changed by now, yet the checksum is still the one given when the resource was
    // written.
    EXPECT_EQ(Sum(7), sum);
    stream->Destroy(1);
    EXPECT_EQ("01234567AB", Read(*pack, L"first"));
    EXPECT_EQ("after", Read(*pack, L"second"));
}

TEST_F(PackArchiveTest, EmptyAndNullDataMakeZeroFilledRecords)
{
    std::unique_ptr<PackArchive> pack = Create();
    ASSERT_TRUE(pack->WriteResource(L"empty", nullptr, 0, nullptr, nullptr));
    ASSERT_TRUE(pack->WriteResource(L"zeros", nullptr, 5, nullptr, nullptr));
    const Bytes bytes = File();
    // The first record starts at 16 and its length stands at 20. With no data it is just the head:
    // 2 * 5 + 26 = 36.
    EXPECT_EQ(2u * 5 + 26, GetDword(bytes, 20));
    EXPECT_EQ(std::string(5, '\0'), Read(*pack, L"zeros"));
    EXPECT_EQ("", Read(*pack, L"empty"));
}

TEST_F(PackArchiveTest, ANameTooLongForARecordIsRefused)
{
    std::unique_ptr<PackArchive> pack = Create();
    // The limit lies between these two lines: 498 units is the longest name a record takes.
    EXPECT_FALSE(pack->WriteResource(std::wstring(499, L'n').c_str(), "x", 1, nullptr, nullptr));
    EXPECT_TRUE(pack->WriteResource(std::wstring(498, L'n').c_str(), "x", 1, nullptr, nullptr));
}

TEST_F(PackArchiveTest, AFailedRewriteKeepsTheGoodCopy)
{
    struct Case
    {
        const char* what;
        // Both layouts are tried because the resource is once the only record of the pack and once
        // the last of two.
        bool alone;
    } cases[] = { { "only resource", true }, { "beside another", false } };
    for (const Case& each : cases)
    {
        {
            std::unique_ptr<PackArchive> pack = Create();
            if (!each.alone)
            {
                ASSERT_TRUE(pack->WriteResource(L"before", "b", 1, nullptr, nullptr));
            }
            ASSERT_TRUE(pack->WriteResource(L"keep.txt", "good", 4, nullptr, nullptr));
            // A full disk: the larger copy must go behind the last record.
            pack->SetSizeLimit((_dword) File().size() + 40);
            volatile _dword flag = 0;
            EXPECT_FALSE(pack->WriteResource(L"keep.txt", std::string(200, 'n').c_str(), 200, nullptr, &flag))
                << each.what;
            // The flag ends at 2 for a failed write and at 1 for a finished one.
            EXPECT_EQ(2u, flag);
            EXPECT_EQ("good", Read(*pack, L"keep.txt")) << each.what;
            // Lifted before the close, whose dictionary record needs 70 bytes for its head alone,
            // more than the 40 allowed above.
            pack->SetSizeLimit(0xFFFFFFFF);
        }
        std::unique_ptr<PackArchive> fromDictionary = Reopen();
        EXPECT_EQ("good", Read(*fromDictionary, L"keep.txt")) << each.what;
        // Closed without a change, so the file still ends with the trailer that DropTrailer cuts
        // off.
        fromDictionary.reset();
        DropTrailer();
        std::unique_ptr<PackArchive> scanned = Reopen();
        EXPECT_EQ("good", Read(*scanned, L"keep.txt")) << each.what;
        // The scan also lists the dictionary record written at the close.
        EXPECT_EQ(each.alone ? 2u : 3u, scanned->GetResourceNumber()) << each.what;
    }
}

TEST_F(PackArchiveTest, AQueuedWriteIsListedAtOnceAndItsFlagEndsAtOne)
{
    // Declared before the pack, so it is destroyed after it: the close of the pack still finds its
    // writer.
    Tessik::AsyncIOManager async;
    std::unique_ptr<PackArchive> pack = Create(L"", &async);
    const std::string data(5000, 'q');
    volatile _dword flag = Tessik::IResourceManager::_ASYNC_PENDING;
    ASSERT_TRUE(pack->WriteResource(L"queued.bin", data.data(), (_dword) data.size(), nullptr, &flag));
    _dword size = 0;
    // Asked before the wait for the flag, so the entry has to be there whether or not the data has
    // been written yet.
    EXPECT_TRUE(pack->SearchResource(L"queued.bin", &size, nullptr));
    EXPECT_EQ(5000u, size);
    EXPECT_EQ(1u, StorageTest::WaitForFlag(flag));
    EXPECT_EQ(data, Read(*pack, L"queued.bin"));
}

TEST_F(PackArchiveTest, WithoutAWriterAFlaggedWriteIsWrittenAtOnceAndFlagged)
{
    std::unique_ptr<PackArchive> pack = Create();
    volatile _dword flag = Tessik::IResourceManager::_ASYNC_PENDING;
    ASSERT_TRUE(pack->WriteResource(L"direct", "now", 3, nullptr, &flag));
    // No wait is needed: without a writer the flag is set before WriteResource returns.
    EXPECT_EQ(1u, flag);
    EXPECT_EQ("now", Read(*pack, L"direct"));
}

TEST_F(PackArchiveTest, DeletingAndClosingCompleteTheQueuedWritesFirst)
{
    // Outlives the pack in the block below, whose close completes the writes still queued.
    Tessik::AsyncIOManager async;
    {
        std::unique_ptr<PackArchive> pack = Create(L"", &async);
        std::vector<std::wstring> names;
        volatile _dword flags[20] = {};
        for (int i = 0; i < 20; i++)
        {
            names.push_back(L"file" + std::to_wstring(i));
            // The string ends with each turn of the loop while its write may still be queued, so
            // the test relies on WriteResource not needing the buffer after it returns. Size and
            // letter differ for each file: file12 has 3012 times 'm'.
            const std::string data(3000 + i, (char) ('a' + i));
            ASSERT_TRUE(pack->WriteResource(names.back().c_str(), data.data(), (_dword) data.size(), nullptr,
                                            &flags[i]));
        }
        ASSERT_TRUE(pack->DeleteResource(L"file3"));
        // The queued write of file3 was completed before its record was removed, not dropped.
        EXPECT_EQ(1u, flags[3]);
        // Written without a flag, over a resource whose first write was queued. The scan below
        // must find "short", so the older data may not land on top of it.
        ASSERT_TRUE(pack->WriteResource(L"file7", "short", 5, nullptr, nullptr));
    }
    // The pack ends with its trailer and every record reads back by scan too.
    const Bytes closed = File();
    std::unique_ptr<PackArchive> reopened = Reopen();
    EXPECT_EQ(19u, reopened->GetResourceNumber());
    reopened.reset();
    DropTrailer();
    std::unique_ptr<PackArchive> scanned = Reopen();
    EXPECT_EQ("<absent>", Read(*scanned, L"file3"));
    EXPECT_EQ("short", Read(*scanned, L"file7"));
    EXPECT_EQ(std::string(3012, 'm'), Read(*scanned, L"file12"));
    EXPECT_EQ(20u, scanned->GetResourceNumber()); // 19 resources and the old dictionary record
}

TEST_F(PackArchiveTest, EnumerationWalksTheNamesInOrderEvenWhenTheCallbackDeletes)
{
    std::unique_ptr<PackArchive> pack = Create();
    for (const wchar_t* name : { L"c", L"a", L"b" })
        ASSERT_TRUE(pack->WriteResource(name, "x", 1, nullptr, nullptr));
    // The callback has no captures, so that it converts to a plain function pointer. What it needs
    // travels through user1 instead.
    struct Walk
    {
        PackArchive* pack;
        std::vector<std::wstring> seen;
        std::vector<float> progress;
        float* value;
    } walk{ pack.get(), {}, {}, nullptr };
    // Starts at a value the walk does not set, so the first 0 seen in the callback was written by
    // EnumerateResource.
    float progress = -1.0f;
    walk.value = &progress;
    auto callback = [](const _char* name, _dword, void* user1, void*) -> _bool {
        Walk* w = static_cast<Walk*>(user1);
        w->seen.push_back(name);
        w->progress.push_back(*w->value);
        // Deletes the entry being visited; the walk must still reach the next name.
        w->pack->DeleteResource(name);
        // Returning _false lets the enumeration go on, as the count of 3 below shows.
        return _false;
    };
    EXPECT_EQ(3u, pack->EnumerateResource(callback, &walk, nullptr, &progress));
    EXPECT_EQ((std::vector<std::wstring>{ L"a", L"b", L"c" }), walk.seen);
    // The value seen trails the walk: 0 in the first two calls, 1/3 in the third, and 1 after the
    // return. The divisor stays 3 although the pack shrinks with each call.
    EXPECT_EQ((std::vector<float>{ 0.0f, 0.0f, 1.0f / 3 }), walk.progress);
    EXPECT_EQ(1.0f, progress);
    EXPECT_EQ(0u, pack->GetResourceNumber());
}

TEST_F(PackArchiveTest, StreamReadsAreCountedOnThePublishedManager)
{
    std::unique_ptr<PackArchive> pack = Create();
    ASSERT_TRUE(pack->WriteResource(L"counted", "12345678", 8, nullptr, nullptr));
    IDataStream* stream = pack->OpenResource(L"counted");
    // Created after OpenResource, so the one open it counts comes with the read below.
    StorageTest::CountingResourceManager counters;
    char buffer[4];
    ASSERT_TRUE(stream->ReadAt(buffer, 4, 2));
    EXPECT_EQ(1u, counters.mOpens);
    EXPECT_EQ(1u, counters.mReads);
    EXPECT_EQ(4u, counters.mReadBytes);
    stream->Destroy(1);
}

TEST_F(PackArchiveTest, RecordsWrittenOutOfOrderAreListedByNameAndReadBackTheSame)
{
    const unsigned int records = 600;
    std::vector<unsigned int> order(records);
    for (unsigned int i = 0; i < records; i++)
        order[i] = i;
    // A fixed seed keeps failures repeatable. Another order would do as well, since the offsets
    // expected below are worked out from it.
    std::shuffle(order.begin(), order.end(), std::mt19937(52));
    // Adding 1000 gives every number four digits, so names sort like their numbers and have the
    // same 14 units.
    const auto nameOf = [](unsigned int i) { return L"data\\r" + std::to_wstring(1000 + i) + L".bin"; };
    // Sorted by name, which is the order the dictionary must list the entries in.
    std::map<std::wstring, Listed> live;
    std::vector<std::pair<unsigned int, unsigned int>> freed;
    {
        std::unique_ptr<PackArchive> pack = Create();
        // Nothing is freed in this loop, so each record goes right behind the one before, starting
        // after the header.
        unsigned int offset = 16;
        for (unsigned int i : order)
        {
            const std::wstring name = nameOf(i);
            const std::string data(i % 7 + 1, (char) ('a' + i % 26));
            // Steps of 8 keep the four words of one checksum apart from those of the next. The
            // rewrites start at 0x9000, above the highest value used here.
            const MD5Code sum = Sum(0x1000 + 8 * i);
            ASSERT_TRUE(pack->WriteResource(name.c_str(), data.data(), (_dword) data.size(), &sum, nullptr));
            // For instance 2 * 14 + 26 + 1 = 55 for one byte of data; the next record then starts
            // 8 + 55 = 63 bytes further on.
            const unsigned int length = (unsigned int) (2 * name.size() + 26 + data.size());
            live[name] = Listed{ offset, length, (unsigned int) data.size(), 0x1000 + 8 * i };
            offset += 8 + length;
        }
        // Rewrites of the same size take the old slots; then every tenth
        // record in the file is deleted (none beside another).
        for (unsigned int i = 0; i < records; i += 7)
        {
            // Multiples of 7 have one byte of data. A rewrite of that size keeps offset and
            // length, so only the checksum changes.
            Listed& listed = live[nameOf(i)];
            const std::string data(listed.mSize, 'r');
            const MD5Code sum = Sum(0x9000 + 8 * i);
            ASSERT_TRUE(pack->WriteResource(nameOf(i).c_str(), data.data(), listed.mSize, &sum, nullptr));
            listed.mChecksumWord = 0x9000 + 8 * i;
        }
        // Positions 5, 15 and so on up to 595: 60 records, none of them the last in the file. The
        // free blocks cannot merge and the file is not cut, so each deleted record leaves one free
        // item. They are gathered in file order.
        for (unsigned int at = 5; at < records; at += 10)
        {
            const std::wstring name = nameOf(order[at]);
            ASSERT_TRUE(pack->DeleteResource(name.c_str()));
            freed.emplace_back(live[name].mOffset, live[name].mLength);
            live.erase(name);
        }
    }
    Bytes items;
    for (const auto& entry : live)
    {
        StorageTest::AddEntryItem(items, entry.first, entry.second.mOffset, entry.second.mLength,
                                  entry.second.mOffset + 8 + (entry.second.mLength - entry.second.mSize),
                                  entry.second.mSize, entry.second.mChecksumWord);
    }
    // Free items follow all the entries, in the order of their offsets.
    for (const auto& block : freed)
        StorageTest::AddFreeItem(items, block.first, block.second);
    EXPECT_EQ(items, DictionaryData(File()));

    // A scan also lists the dictionary record.
    const auto expectListed = [&](PackArchive& pack, unsigned int others, const char* how) {
        EXPECT_EQ(live.size() + others, pack.GetResourceNumber()) << how;
        for (unsigned int i = 0; i < records; i++)
        {
            const auto listed = live.find(nameOf(i));
            _dword size = 0;
            MD5Code sum;
            const bool found = pack.SearchResource(nameOf(i).c_str(), &size, &sum);
            // ASSERT leaves only this lambda, not the test, so the scanned pack is still checked
            // when the first one fails.
            ASSERT_EQ(listed != live.end(), found) << how << " " << i;
            if (found)
            {
                EXPECT_EQ(listed->second.mSize, size) << how << " " << i;
                EXPECT_EQ(Sum(listed->second.mChecksumWord), sum) << how << " " << i;
            }
        }
    };
    // The temporary pack is closed at the end of the statement, before DropTrailer touches the
    // file.
    expectListed(*Reopen(), 0, "from the dictionary");
    DropTrailer();
    expectListed(*Reopen(), 1, "scanned");
}

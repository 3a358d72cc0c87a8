// Loading pack archives built byte by byte: the dictionary when it is
// consistent, the scan of the records otherwise, with and without a
// whole-file mapping. A dictionary and the records it lists carry different
// checksums here, so the stored checksum shows which of the two was read.
#include "Source/Storage/Pack/PackArchive.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataStream.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/StorageTestSupport.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using StorageTest::AddEntryItem;
using StorageTest::AddFreeItem;
using StorageTest::Bytes;
using StorageTest::PackBytes;
using Tessik::MD5Code;
using Tessik::PackArchive;

namespace
{

// Neither value may be 0, which SumOf returns for an absent name.
const unsigned int kRecordSum = 0x1000;
const unsigned int kDictionarySum = 0x2000;

// Two records and a free block between them, as the scan sees them:
// "a.txt" (3 bytes) at 16, a free block of L 40 at 63, "b.txt" (2 bytes) at 111.
struct TwoRecords
{
    PackBytes pack;
    // Offsets in the pack, as the builder returns them. The cases use them to point items at real
    // records or just beside them.
    size_t a, gap, b;

    // The lengths are 39, 40 and 38, each with 8 bytes in front, so the blocks start at 16, 63 and
    // 111 and the last one ends at 157.
    TwoRecords()
    {
        a = pack.AddRecord(L"a.txt", "abc", kRecordSum);
        gap = pack.AddFree(40);
        b = pack.AddRecord(L"b.txt", "de", kRecordSum);
    }

    // The dictionary that matches the records, with the dictionary checksum.
    Bytes Dictionary() const
    {
        Bytes items;
        // The data starts 8 + 26 + 2 * 5 = 44 bytes into a record with a name of five units: at 60
        // for "a.txt" and at 155 for "b.txt".
        AddEntryItem(items, L"a.txt", (unsigned) a, 39, (unsigned) a + 44, 3, kDictionarySum);
        AddEntryItem(items, L"b.txt", (unsigned) b, 38, (unsigned) b + 44, 2, kDictionarySum);
        AddFreeItem(items, (unsigned) gap, 40);
        return items;
    }
};

// Each test runs twice, once with the pack mapped and once with it read through the file, and both
// ways must give the same results.
class PackLoadTest : public StorageTest::StorageFixtureBase, public ::testing::TestWithParam<bool>
{
protected:
    // The limit is static and so outlives the fixture; TearDown sets it back for the tests that
    // follow.
    void SetUp() override { PackArchive::SetMappingLimit(GetParam() ? 0xFFFFFFFF : 0); }
    void TearDown() override { PackArchive::SetMappingLimit(0xFFFFFFFF); }

    // Writes the bytes to the file first, then opens them. Returns null when the pack is refused,
    // which is how the tests of a wrong header see it.
    std::unique_ptr<PackArchive> Open(const Bytes& bytes, const wchar_t* name = L"p.qlp")
    {
        StorageTest::WriteBytes(PathOf(name), bytes);
        std::unique_ptr<PackArchive> pack(new PackArchive(mLock, nullptr));
        if (!pack->OpenArchive(PathOf(name).c_str(), L"", 0, 0))
            return nullptr;
        return pack;
    }

    // The first checksum word of name, or 0 when absent.
    static unsigned int SumOf(PackArchive& pack, const wchar_t* name)
    {
        MD5Code sum;
        return pack.SearchResource(name, nullptr, &sum) ? sum.mA : 0;
    }

    static std::string Read(PackArchive& pack, const wchar_t* name) { return StorageTest::ReadResource(pack, name); }
};

}

TEST_P(PackLoadTest, AConsistentRawDictionaryIsReadInsteadOfTheRecords)
{
    TwoRecords records;
    records.pack.AddDictionary(records.Dictionary());
    std::unique_ptr<PackArchive> pack = Open(records.pack.Get());
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(2u, pack->GetResourceNumber());
    EXPECT_EQ(kDictionarySum, SumOf(*pack, L"a.txt"));
    // Look-ups ignore case.
    EXPECT_EQ("abc", Read(*pack, L"A.TXT"));
    EXPECT_EQ("de", Read(*pack, L"b.txt"));

    // The dictionary's free block takes a record that fits it; the first
    // change only cut the dictionary and trailer away.
    ASSERT_TRUE(pack->WriteResource(L"c.txt", "fit", 3, nullptr, nullptr));
    const Bytes bytes = StorageTest::ReadBytes(PathOf(L"p.qlp"));
    // The end of the last record, 111 + 46 = 157. The new record has a length of 39 and went into
    // the free block of 40, so nothing was added behind "b.txt".
    ASSERT_EQ(records.b + 46, bytes.size());
    EXPECT_EQ(0x00445355u, StorageTest::GetDword(bytes, records.gap));
}

TEST_P(PackLoadTest, DictionaryEntriesOutOfOrderAreStillFound)
{
    TwoRecords records;
    Bytes items;
    AddEntryItem(items, L"b.txt", (unsigned) records.b, 38, (unsigned) records.b + 44, 2, kDictionarySum);
    AddEntryItem(items, L"a.txt", (unsigned) records.a, 39, (unsigned) records.a + 44, 3, kDictionarySum);
    records.pack.AddDictionary(items);
    std::unique_ptr<PackArchive> pack = Open(records.pack.Get());
    ASSERT_NE(nullptr, pack);
    // The checksum shows that the dictionary was taken, and not given up for a scan because of its
    // order.
    EXPECT_EQ(kDictionarySum, SumOf(*pack, L"a.txt"));
    EXPECT_EQ(kDictionarySum, SumOf(*pack, L"b.txt"));
}

TEST_P(PackLoadTest, APackInsideALargerFileIsReadAtItsOffsetsAndNeverWritten)
{
    TwoRecords records;
    records.pack.AddDictionary(records.Dictionary());
    // Foreign bytes on both sides: a reader that takes offsets from the start of the file, or
    // looks for the trailer at its end, meets these instead of the pack.
    Bytes file(100, 'J');
    file.insert(file.end(), records.pack.Get().begin(), records.pack.Get().end());
    file.insert(file.end(), 50, 'K');
    const _dword end = (_dword) (100 + records.pack.Size());
    for (const bool withDictionary : { true, false })
    {
        Bytes bytes = file;
        // The first byte of the trailer, which ends where the pack does and not where the file
        // does. Spoiling it forces the scan.
        if (!withDictionary)
            bytes[end - 16] = 'X';
        StorageTest::WriteBytes(PathOf(L"host.bin"), bytes);
        {
            PackArchive pack(mLock, nullptr);
            ASSERT_TRUE(pack.OpenArchive(PathOf(L"host.bin").c_str(), L"", 100, end));
            EXPECT_EQ(withDictionary ? kDictionarySum : kRecordSum, SumOf(pack, L"a.txt"));
            EXPECT_EQ("de", Read(pack, L"b.txt"));
            // The file itself could be written here. The pack refuses because it covers only a
            // part of a larger file.
            EXPECT_FALSE(pack.WriteResource(L"c.txt", "c", 1, nullptr, nullptr));
            EXPECT_FALSE(pack.DeleteResource(L"a.txt"));
        }
        // Compared after the pack is closed, so a dictionary written by the close would show up as
        // well.
        EXPECT_EQ(bytes, StorageTest::ReadBytes(PathOf(L"host.bin")));
    }
}

TEST_P(PackLoadTest, ACompressedDictionaryIsUnpacked)
{
    TwoRecords records;
    const Bytes raw = records.Dictionary();
    Tessik::ByteBuffer packed;
    packed.Append(raw.data(), (_dword) raw.size());
    ASSERT_TRUE(Tessik::Compression::Compress(packed, 1.0f));
    // Same items as in the raw case, so the loader has to tell the two forms apart.
    records.pack.AddDictionary(Bytes(packed.GetData(), packed.GetData() + packed.GetSize()));
    std::unique_ptr<PackArchive> pack = Open(records.pack.Get());
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(kDictionarySum, SumOf(*pack, L"b.txt"));
}

TEST_P(PackLoadTest, APackWithoutDictionaryIsScanned)
{
    TwoRecords records;
    std::unique_ptr<PackArchive> pack = Open(records.pack.Get());
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(2u, pack->GetResourceNumber());
    EXPECT_EQ(kRecordSum, SumOf(*pack, L"a.txt"));
    EXPECT_EQ("de", Read(*pack, L"b.txt"));

    // The free record met by the scan is reused.
    ASSERT_TRUE(pack->WriteResource(L"c.txt", "fit", 3, nullptr, nullptr));
    // The size stays at 157, as the free block takes the new record.
    EXPECT_EQ(records.pack.Size(), StorageTest::ReadBytes(PathOf(L"p.qlp")).size());
}

// Each case damages the dictionary of TwoRecords; the pack is then scanned.
struct DamagedDictionary
{
    const char* what;
    // Called before the dictionary is added to the pack. It may change the items, the offset that
    // the trailer will hold, or both.
    void (*damage)(TwoRecords& records, Bytes& items, unsigned int& trailerOffset);
};

const DamagedDictionary kDamaged[] = {
    { "trailer offset past the pack",
      [](TwoRecords&, Bytes&, unsigned int& offset) { offset = 0x7FFFFFFF; } },
    { "trailer offset zero", [](TwoRecords&, Bytes&, unsigned int& offset) { offset = 0; } },
    { "trailer not at a dictionary record",
      [](TwoRecords& r, Bytes&, unsigned int& offset) { offset = (unsigned) r.a; } },
    { "reserved item",
      [](TwoRecords&, Bytes& items, unsigned int&) {
          StorageTest::PutDword(items, 0xFFFFFFFE);
          // Fills the item up to 12 bytes, the size of a free item, so only its first word is
          // wrong.
          items.resize(items.size() + 8);
      } },
    { "item cut short", [](TwoRecords&, Bytes& items, unsigned int&) { items.resize(items.size() - 4); } },
    { "free item with a lying size",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          // Takes the correct free item away first, so that the wrong length is the only claim
          // about this block. It would reach to 63 + 8 + 400 = 471, over "b.txt" and beyond.
          items.resize(items.size() - 12);
          AddFreeItem(items, (unsigned) r.gap, 400);
      } },
    { "free item over a live record",
      [](TwoRecords& r, Bytes& items, unsigned int&) { AddFreeItem(items, (unsigned) r.b, 10); } },
    { "entry overlapping another record",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          // Ends at 16 + 8 + 100 = 124, past the start of "b.txt" at 111.
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 100, (unsigned) r.a + 44, 3, kDictionarySum);
          AddEntryItem(items, L"b.txt", (unsigned) r.b, 38, (unsigned) r.b + 44, 2, kDictionarySum);
      } },
    { "data running past its record",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          // The data would run from 60 to 90, but the record ends at 63.
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 39, (unsigned) r.a + 44, 30, kDictionarySum);
      } },
    { "data offset before the name",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          // Points to 36, inside the head of the record, which ends at 60.
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 39, (unsigned) r.a + 20, 3, kDictionarySum);
      } },
    { "record inside the header",
      [](TwoRecords&, Bytes& items, unsigned int&) {
          items.clear();
          // Records start at 16 at the earliest. Length and data offset agree with each other, so
          // only the position is wrong.
          AddEntryItem(items, L"a.txt", 4, 39, 48, 3, kDictionarySum);
      } },
    { "offset wrapping around",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          // In 32 bits 16 + 8 + 0xFFFFFFF0 comes out as 8, so an end computed without care for the
          // overflow would seem to lie inside the pack.
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 0xFFFFFFF0u, (unsigned) r.a + 44, 3, kDictionarySum);
      } },
    { "name field without terminator",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          // The last argument is twice the five letters of the name, which leaves no room for a
          // zero unit after them.
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 39, (unsigned) r.a + 44, 3, kDictionarySum, 10);
      } },
    { "duplicate names",
      [](TwoRecords& r, Bytes& items, unsigned int&) {
          items.clear();
          AddEntryItem(items, L"a.txt", (unsigned) r.a, 39, (unsigned) r.a + 44, 3, kDictionarySum);
          // Both extents are valid and apart from each other, so the repeated name is the only
          // reason to refuse.
          AddEntryItem(items, L"a.txt", (unsigned) r.b, 38, (unsigned) r.b + 44, 2, kDictionarySum);
      } },
};

TEST_P(PackLoadTest, AnInconsistentDictionaryFallsBackToTheScan)
{
    for (const DamagedDictionary& each : kDamaged)
    {
        TwoRecords records;
        Bytes items = records.Dictionary();
        // Where the dictionary record will start, which is the right value for the trailer unless
        // the case changes it.
        unsigned int offset = (unsigned) records.pack.Size();
        each.damage(records, items, offset);
        // Added as a plain record with its own trailer, so the offset in the trailer can differ
        // from the real one.
        records.pack.AddRecord(L"<<QLP_DICTIONARY>>", std::string(items.begin(), items.end()));
        records.pack.AddTrailer(offset);
        std::unique_ptr<PackArchive> pack = Open(records.pack.Get());
        ASSERT_NE(nullptr, pack) << each.what;
        // The checksum of the record, even where the damaged item comes after good ones: nothing
        // read from the dictionary before the fault may stay.
        EXPECT_EQ(kRecordSum, SumOf(*pack, L"a.txt")) << each.what;
        EXPECT_EQ("de", Read(*pack, L"b.txt")) << each.what;
    }
}

TEST_P(PackLoadTest, APackOfThirtyTwoBytesIsNeverReadThroughADictionary)
{
    PackBytes bytes;
    // The header and a trailer that points to itself at 16, with no dictionary record between
    // them.
    bytes.AddTrailer(16);
    ASSERT_EQ(32u, bytes.Size());
    std::unique_ptr<PackArchive> pack = Open(bytes.Get());
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(0u, pack->GetResourceNumber());
    // Nothing live: the pack is cut to its header.
    EXPECT_EQ(16u, StorageTest::ReadBytes(PathOf(L"p.qlp")).size());
}

TEST_P(PackLoadTest, TheScanDropsATruncatedLastRecordAndKeepsTheOnesBefore)
{
    TwoRecords records;
    Bytes cut = records.pack.Get();
    // The length of "b.txt" now reaches one byte past the end of the file.
    cut.resize(cut.size() - 1);
    std::unique_ptr<PackArchive> pack = Open(cut);
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(1u, pack->GetResourceNumber());
    EXPECT_EQ("abc", Read(*pack, L"a.txt"));
    EXPECT_EQ("<absent>", Read(*pack, L"b.txt"));

    // The first change cuts what the scan could not read, so that a later scan
    // never reads the broken record's length over new records.
    const std::string data(100, 'c');
    ASSERT_TRUE(pack->WriteResource(L"c.txt", data.data(), 100, nullptr, nullptr));
    // The new record begins at 111 in place of the broken one: 111 + 8 + 10 + 26 + 100 = 255.
    const size_t expected = records.b + 8 + 2 * 5 + 26 + 100;
    EXPECT_EQ(expected, StorageTest::ReadBytes(PathOf(L"p.qlp")).size());
}

TEST_P(PackLoadTest, TheScanPassesOverARecordWhoseFieldsDoNotFit)
{
    PackBytes bytes;
    // N claims 400 units in a record of L 32: the head does not fit.
    const size_t bad = bytes.AddRecord(L"bad", "");
    Bytes raw = bytes.Get();
    StorageTest::Bytes four;
    StorageTest::PutDword(four, 400);
    // The name count follows the 8 bytes of tag and length. 400 units take 800 bytes, while the
    // length still says 2 * 3 + 26 = 32.
    std::copy(four.begin(), four.end(), raw.begin() + bad + 8);
    PackBytes rest;
    rest.AddRecord(L"good", "ok");
    // Leaves out the header of the second pack, so that its record follows directly. The scan
    // reaches it because the length of the bad record is still right, even though its head is not.
    raw.insert(raw.end(), rest.Get().begin() + 16, rest.Get().end());
    std::unique_ptr<PackArchive> pack = Open(raw);
    ASSERT_NE(nullptr, pack);
    EXPECT_EQ(1u, pack->GetResourceNumber());
    EXPECT_EQ("ok", Read(*pack, L"good"));
}

TEST_P(PackLoadTest, WrongMagicOrVersionIsRefused)
{
    Bytes wrongVersion = PackBytes(4).Get();
    Bytes wrongMagic = PackBytes().Get();
    wrongMagic[2] = 'X';
    EXPECT_EQ(nullptr, Open(wrongVersion));
    EXPECT_EQ(nullptr, Open(wrongMagic));
    // Shorter than the header, so there is nothing complete to compare.
    EXPECT_EQ(nullptr, Open(Bytes(5, 'Q')));
}

TEST_P(PackLoadTest, AReadOnlyPackIsLoggedServesReadsAndRefusesChanges)
{
    TwoRecords records;
    records.pack.AddDictionary(records.Dictionary());
    const std::wstring path = PathOf(L"ro.qlp");
    StorageTest::WriteBytes(path, records.pack.Get());
    // Another reader that allows no writer keeps the pack read-only.
    HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    // Created before the pack, as the message is logged while it opens.
    DebugOutputCapture capture;
    {
        PackArchive pack(mLock, nullptr);
        ASSERT_TRUE(pack.OpenArchive(path.c_str(), L"", 0, 0));
        EXPECT_TRUE(pack.IsReadOnly());
        EXPECT_TRUE(capture.Contains(L"[RM] Open pack archive with read only mode : " + path + L"\r\n"));
        EXPECT_EQ("abc", Read(pack, L"a.txt"));
        volatile _dword flag = 0;
        EXPECT_FALSE(pack.WriteResource(L"c.txt", "c", 1, nullptr, &flag));
        // A refused write also sets the flag, so a caller waiting for it is released.
        EXPECT_EQ(2u, flag);
        EXPECT_FALSE(pack.WriteResource(L"a.txt", "new", 3, nullptr, nullptr));
        EXPECT_FALSE(pack.DeleteResource(L"a.txt"));
        EXPECT_EQ(2u, pack.GetResourceNumber());
        EXPECT_EQ("abc", Read(pack, L"a.txt"));
    }
    ::CloseHandle(reader);
    // The close of a read-only pack must not write either: the dictionary and the trailer are
    // still those built above.
    EXPECT_EQ(records.pack.Get(), StorageTest::ReadBytes(path));
}

INSTANTIATE_TEST_SUITE_P(MappedAndRead, PackLoadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Takes the place of the index in the test name, so a failure shows
                             // which way of reading was used.
                             return std::string(info.param ? "Mapped" : "Read");
                         });

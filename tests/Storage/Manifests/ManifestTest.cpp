// Manifests through the resource manager: the text line kinds, the binary
// form, round trips through both, merging, names from outside, saving and
// the lookups.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Hashing/MD5.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::MD5Code;
using StorageTest::ResourceManagerFixture;

namespace
{

// Loads manifests from text and bytes, then compares the manager's list with expected lines.
// Sample holds the text and SampleEntries the same entries as CollectEntry prints them, so one
// comparison covers names, sizes, codes, the needed flag and both checksums. A plain load replaces
// the list, while a merging load only adds to it. Saving goes through a file in the scratch
// folder, which the tests load again or read as text.
const char* const _SUM = "0123456789abcdef0123456789abcdef";
const char* const _CONTENT = "fedcba9876543210fedcba9876543210";
const wchar_t* const _SUM_TEXT = L"0123456789abcdef0123456789abcdef";
const wchar_t* const _CONTENT_TEXT = L"fedcba9876543210fedcba9876543210";

// Widens character by character, which is right only for the plain ASCII text used here.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// One entry as "logic|real|size|code|needed|checksum|content".
_bool CollectEntry(const _char* real, const _char* logic, _dword size, const MD5Code* checksum,
                   const MD5Code* content, _dword code, _dword needed, void* user1, void*)
{
    // The callback gets the real name before the logic name; the line turns them round.
    std::wstring line = std::wstring(logic) + L"|" + real + L"|" + std::to_wstring(size) + L"|" +
                        std::to_wstring(code) + L"|" + std::to_wstring(needed) + L"|" +
                        (const wchar_t*) checksum->ToString() + L"|" + (const wchar_t*) content->ToString();
    static_cast<std::vector<std::wstring>*>(user1)->push_back(line);
    // A true result keeps the enumeration going; false would end it at this entry.
    return _true;
}

class ManifestTest : public ResourceManagerFixture
{
protected:
    std::vector<std::wstring> Entries()
    {
        std::vector<std::wstring> entries;
        mManager->EnumerateManifest(CollectEntry, &entries, nullptr, nullptr);
        return entries;
    }

    // The rest is "size|code|needed". The checksum is the same in every entry, and a content
    // checksum that was not given prints as 32 zeros.
    static std::wstring Entry(const std::string& logic, const std::string& real, const std::string& rest,
                              const char* content = "00000000000000000000000000000000")
    {
        return Wide(logic + "|" + real + "|" + rest + "|" + _SUM + "|" + content);
    }

    // A manifest with every kind of entry, as text.
    static std::string Sample()
    {
        const std::string sum = _SUM;
        // A line "ui|[]" sets the folder of the lines after it, and "*|[]" goes back to the root.
        // After the size, "*" gives code 2 and "#" code 1. A field that begins with "@" is the
        // content checksum and stands before the size. The package "*" or an empty one means none.
        return std::string("VKManifest|$\r\n") + "vv1.025|#\r\n" +
               "data\\x.dat|" + sum + "|1024*|vkgamemain|needed\r\n" +
               "ui|[]\r\n" + "a.png|" + sum + "|5#|pkg\r\n" + "d.bin|" + sum + "|@" + _CONTENT + "|12|pkg\r\n" +
               "*|[]\r\n" + "b.txt|" + sum + "|7|*\r\n" + "c.txt|" + sum + "|9||needed\r\n" + "Data\\Y.DAT|" + sum +
               "|3|PKG\r\n";
    }

    static std::vector<std::wstring> SampleEntries()
    {
        return {
            Entry("data\\x.dat", "vkgamemain\\data\\x.dat", "1024|2|1"),
            Entry("ui\\a.png", "pkg\\ui\\a.png", "5|1|0"),
            Entry("ui\\d.bin", "pkg\\ui\\d.bin", "12|0|0", _CONTENT),
            Entry("b.txt", "b.txt", "7|0|0"),
            Entry("c.txt", "c.txt", "9|0|1"),
            Entry("data\\y.dat", "pkg\\data\\y.dat", "3|0|0"),
        };
    }
};

}

TEST_F(ManifestTest, TextLinesGiveTheirEntriesFoldersNameAndVersion)
{
    LoadText(Sample());
    EXPECT_EQ(SampleEntries(), Entries());
    EXPECT_EQ(std::wstring(L"VKManifest"), mManager->GetManifestName());
    // The line has "vv1.025": the leading letters v are not part of the version.
    EXPECT_EQ(std::wstring(L"1.025"), mManager->GetManifestVersion());
    // "pkg" and "PKG" count as one package, and the names come in alphabetical order, not in the
    // order of the lines.
    ASSERT_EQ(2u, mManager->GetPackageNumber());
    EXPECT_EQ(std::wstring(L"pkg"), mManager->GetPackageName(0));
    EXPECT_EQ(std::wstring(L"vkgamemain"), mManager->GetPackageName(1));
}

TEST_F(ManifestTest, LoadingLogsTheTotalAndBothTables)
{
    DebugOutputCapture capture;
    LoadText(Sample());
    // The total counts the six entries, not the lines for name, version and folders.
    EXPECT_TRUE(capture.Contains(L"[RM] Loaded manifest (txt), Total 6\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Logic Name Lookup Table 0 / 1\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Real Name Lookup Table 0 / 1\r\n"));
}

TEST_F(ManifestTest, TextAndBinaryRoundTripsKeepEveryEntry)
{
    LoadText(Sample());
    for (_bool binary : { 0, 1 })
    {
        ASSERT_TRUE(mManager->SaveManifest(PathOf(L"saved.mf").c_str(), binary));
        // The list is emptied first, so the entries compared below can only come from the saved
        // file.
        mManager->ClearManifest();
        ASSERT_EQ(0u, mManager->EnumerateManifest(nullptr, nullptr, nullptr, nullptr));
        // 7 is neither answer, so a load that left the flag alone would fail the comparison.
        _bool wasBinary = 7;
        ASSERT_TRUE(mManager->LoadManifest(L"saved.mf", &wasBinary, 0));
        EXPECT_EQ(binary, wasBinary);
        EXPECT_EQ(SampleEntries(), Entries()) << "binary " << binary;
        EXPECT_EQ(std::wstring(L"1.025"), mManager->GetManifestVersion());
        EXPECT_EQ(std::wstring(L"VKManifest"), mManager->GetManifestName());
    }
}

TEST_F(ManifestTest, AnEntryWithoutPackageButNeededSavesAnEmptyPackageField)
{
    // There is no name or version here either, so the saved text begins with the bare "|$" and
    // "v|#". The empty package field must be written, as "needed" is read from the fifth field.
    LoadText(std::string("c.txt|") + _SUM + "|9||needed\r\n");
    ASSERT_TRUE(mManager->SaveManifest(PathOf(L"saved.txt").c_str(), 0));
    // The first folder is compared with the root: no folder line.
    EXPECT_EQ(std::string("|$\r\nv|#\r\nc.txt|") + _SUM + "|9||needed\r\n", Get(L"saved.txt"));
}

TEST_F(ManifestTest, SizesAboveTwoGigabytesPrintUnsigned)
{
    // The size is above 2147483647, the largest signed 32-bit value; printed signed it would be
    // -1294967296.
    LoadText(std::string("big.bin|") + _SUM + "|3000000000|*\r\n");
    ASSERT_TRUE(mManager->SaveManifest(PathOf(L"saved.txt").c_str(), 0));
    EXPECT_NE(std::string::npos, Get(L"saved.txt").find("|3000000000|"));
}

// Older files printed sizes signed: a negative size field stands for the
// unsigned 32-bit value of the same bits, and is saved back unsigned.
TEST_F(ManifestTest, ANegativeSizeFromAnOlderFileReadsAsItsUnsignedValue)
{
    struct SizeCase
    {
        const char* mField;
        const wchar_t* mSize;
        const wchar_t* mCode;
        const char* mSaved;
    };
    // A negative field gains 4294967296: -1294967296 becomes 3000000000 and -1 becomes 4294967295.
    // The mark after the number still gives the code, and a minus sign alone reads as 0.
    const SizeCase cases[] = {
        { "-1294967296", L"3000000000", L"0", "|3000000000|" },
        { "-2147483648", L"2147483648", L"0", "|2147483648|" },
        { "-1*", L"4294967295", L"2", "|4294967295*|" },
        { "2147483647#", L"2147483647", L"1", "|2147483647#|" },
        { "-", L"0", L"0", "|0|" },
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(c.mField);
        LoadText(std::string("big.bin|") + _SUM + "|" + c.mField + "|*\r\n");
        // Each load replaces the one before, so there is a single entry in every round.
        const std::vector<std::wstring> entries = Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(std::wstring(L"big.bin|big.bin|") + c.mSize + L"|" + c.mCode + L"|0|" + _SUM_TEXT +
                      L"|00000000000000000000000000000000",
                  entries[0]);
        ASSERT_TRUE(mManager->SaveManifest(PathOf(L"saved.txt").c_str(), 0));
        EXPECT_NE(std::string::npos, Get(L"saved.txt").find(c.mSaved));
    }
}

TEST_F(ManifestTest, ACutBinaryManifestKeepsTheEntriesBeforeTheCut)
{
    LoadText(Sample());
    ASSERT_TRUE(mManager->SaveManifest(PathOf(L"saved.bin").c_str(), 1));
    StorageTest::Bytes bytes = StorageTest::ReadBytes(PathOf(L"saved.bin"));
    // The last entry holds "data\y.dat", "pkg" and 40 bytes: cut inside its checksums.
    bytes.resize(bytes.size() - 30);
    ByteBuffer buffer;
    buffer.Refer(bytes.data(), (_dword) bytes.size());
    // The load reports failure but keeps what it has read: the six entries from before are
    // replaced by the first five of the cut file. A caller must not take false to mean an
    // unchanged list.
    EXPECT_FALSE(mManager->LoadBinaryManifest(buffer, 0));
    std::vector<std::wstring> expected = SampleEntries();
    expected.pop_back();
    EXPECT_EQ(expected, Entries());
}

TEST_F(ManifestTest, MergingKeepsAnExistingRealNameAndNamesNewEntriesByTheirRealName)
{
    LoadText(std::string("Base|$\r\nv2|#\r\na.txt|") + _SUM + "|1|p\r\n");
    // The last argument makes this load merge. The real name "p\a.txt" is already known, so its
    // size stays 1 and not 99. The new entry gets "q\new.txt" as its logic name as well, and the
    // name and version of the first manifest stay.
    LoadText(std::string("Other|$\r\nv9|#\r\na.txt|") + _SUM + "|99|p\r\nnew.txt|" + _SUM + "|5|q\r\n", true);
    const std::vector<std::wstring> expected = {
        Entry("a.txt", "p\\a.txt", "1|0|0"),
        Entry("q\\new.txt", "q\\new.txt", "5|0|0"),
    };
    EXPECT_EQ(expected, Entries());
    EXPECT_EQ(std::wstring(L"Base"), mManager->GetManifestName());
    EXPECT_EQ(std::wstring(L"2"), mManager->GetManifestVersion());
    EXPECT_EQ(std::wstring(L"p\\a.txt"), Resolve(L"A.TXT"));
}

TEST_F(ManifestTest, NamesThatWouldLeaveTheirFolderAreSkipped)
{
    const std::string sum = _SUM;
    // Refused in turn are a parent folder, a drive path, the package "..", a package with a
    // separator and the device name "con". The folder ".." takes x.txt with it, until "*|[]" goes
    // back to the root. Packages of skipped lines are not registered, so "safe" is the only one.
    LoadText("..\\evil.txt|" + sum + "|1|*\r\n" + "c:\\windows\\x.dll|" + sum + "|1|*\r\n" + "a.txt|" + sum +
             "|1|..\r\n" + "b.txt|" + sum + "|1|p\\q\r\n" + "con|" + sum + "|1|*\r\n" + "..|[]\r\n" + "x.txt|" + sum +
             "|1|*\r\n" + "*|[]\r\n" + "good.txt|" + sum + "|1|safe\r\n");
    EXPECT_EQ(std::vector<std::wstring>{ Entry("good.txt", "safe\\good.txt", "1|0|0") }, Entries());
    ASSERT_EQ(1u, mManager->GetPackageNumber());
    EXPECT_EQ(std::wstring(L"safe"), mManager->GetPackageName(0));
}

TEST_F(ManifestTest, ABinaryManifestWithHostileNamesKeepsOnlyTheSafeOnes)
{
    StorageTest::Bytes bytes = { 'Q', 'L', 'M', 'F' };
    StorageTest::PutDword(bytes, 1);
    StorageTest::PutName(bytes, L"name");
    StorageTest::PutName(bytes, L"1");
    StorageTest::PutDword(bytes, 0);
    // Two package names follow, of which only "pkg" is kept.
    StorageTest::PutDword(bytes, 2);
    StorageTest::PutName(bytes, L"..\\..");
    StorageTest::PutName(bytes, L"pkg");
    for (const wchar_t* name : { L"..\\up.txt", L"fine.txt", L"\\\\host\\share\\x" })
    {
        StorageTest::PutName(bytes, name);
        StorageTest::PutName(bytes, L"pkg");
        // Two checksums of 16 zero bytes each.
        bytes.resize(bytes.size() + 32, 0);
        StorageTest::PutDword(bytes, 4);
        // The high word is the code and the low word the needed flag, so this reads back as code 2
        // and needed 1.
        StorageTest::PutDword(bytes, (2u << 16) | 1u);
    }
    ByteBuffer buffer;
    buffer.Refer(bytes.data(), (_dword) bytes.size());
    // A refused name skips its own entry and the load still succeeds, unlike a file that ends too
    // early.
    EXPECT_TRUE(mManager->LoadBinaryManifest(buffer, 0));
    EXPECT_EQ(std::vector<std::wstring>{ Wide("fine.txt|pkg\\fine.txt|4|2|1|") + std::wstring(32, L'0') + L"|" +
                                         std::wstring(32, L'0') },
              Entries());
    ASSERT_EQ(1u, mManager->GetPackageNumber());
}

TEST_F(ManifestTest, AFailedSaveLeavesTheOldManifestWhole)
{
    Put(L"m.txt", "old manifest");
    // The temporary file cannot be made where a folder of its name stands.
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"m.txt.tmp").c_str(), nullptr));
    LoadText(Sample());
    // The save needs "m.txt.tmp" before it touches the target, so a failure at that point leaves
    // the old content in place.
    EXPECT_FALSE(mManager->SaveManifest(PathOf(L"m.txt").c_str(), 0));
    EXPECT_EQ("old manifest", Get(L"m.txt"));
    ::RemoveDirectoryW(PathOf(L"m.txt.tmp").c_str());
    EXPECT_TRUE(mManager->SaveManifest(PathOf(L"m.txt").c_str(), 0));
    EXPECT_EQ(0u, Get(L"m.txt").find("VKManifest|$\r\n"));
    // A save that succeeds leaves no temporary file behind.
    EXPECT_FALSE(Exists(L"m.txt.tmp"));
}

TEST_F(ManifestTest, SetEntryUpdatesOrAddsUnderTheVersionFolder)
{
    mManager->SetManifestVersion(L"vv1.025");
    EXPECT_EQ(std::wstring(L"1.025"), mManager->GetManifestVersion());
    const MD5Code sum = MD5Code::Parse(_SUM_TEXT);
    mManager->SetManifestEntry(L"Data\\New.bin", 10, &sum, nullptr, 2, 1);
    // The real name starts with the version folder, a single "v" before the stored version:
    // "v1.025\data\new.bin".
    EXPECT_EQ(std::vector<std::wstring>{ Entry("data\\new.bin", "v1.025\\data\\new.bin", "10|2|1") }, Entries());
    const MD5Code content = MD5Code::Parse(_CONTENT_TEXT);
    mManager->SetManifestEntry(L"data\\new.bin", 20, &sum, &content, 1, 0);
    // An update takes the new size, code and content checksum, but needed stays 1 although 0 was
    // passed.
    EXPECT_EQ(std::vector<std::wstring>{ Entry("data\\new.bin", "v1.025\\data\\new.bin", "20|1|1", _CONTENT) },
              Entries());
    EXPECT_TRUE(mManager->RemoveManifestEntry(L"DATA\\NEW.BIN"));
    EXPECT_FALSE(mManager->RemoveManifestEntry(L"data\\new.bin"));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ManifestTest, LookupsFillTheirOutsOnAHitAndLeaveTheRestOnAMiss)
{
    LoadText(Sample());
    // The fives show which values a lookup writes and which it leaves alone.
    _dword size = 5, code = 5, needed = 5;
    MD5Code checksum = MD5Code::Parse(_CONTENT_TEXT);
    // A miss gives the name back and clears size, checksum and code; only needed keeps its 5.
    EXPECT_EQ(std::wstring(L"missing.txt"), mManager->GetLogicName(L"missing.txt", &size, &checksum, &code, &needed));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(MD5Code(), checksum);
    EXPECT_EQ(0u, code);
    EXPECT_EQ(5u, needed);
    EXPECT_EQ(std::wstring(L"data\\x.dat"),
              mManager->GetLogicName(L"VKGameMain\\Data\\X.dat", &size, &checksum, &code, &needed));
    EXPECT_EQ(1024u, size);
    EXPECT_EQ(2u, code);
    EXPECT_EQ(1u, needed);
    size = 5;
    // Null may be passed for values that are not wanted.
    EXPECT_EQ(std::wstring(L"pkg\\ui\\a.png"), mManager->GetRealName(L"ui\\a.png", &size, nullptr, &code, nullptr));
    EXPECT_EQ(5u, size);
    EXPECT_EQ(1u, code);
    MD5Code content;
    EXPECT_TRUE(mManager->GetResourceInfo(L"pkg\\ui\\d.bin", &size, &checksum, &content));
    EXPECT_EQ(12u, size);
    EXPECT_EQ(MD5Code::Parse(_CONTENT_TEXT), content);
    // This lookup goes by real name, so the logic name of the same entry is a miss and clears the
    // size.
    EXPECT_FALSE(mManager->GetResourceInfo(L"ui\\d.bin", &size, &checksum, &content));
    EXPECT_EQ(0u, size);
}

TEST_F(ManifestTest, PathMapsApplyBeforeAndAfterTheLookups)
{
    LoadText(Sample());
    // "old\b.txt" is mapped to "c.txt" before the lookup. The manifest gives "c.txt" as its real
    // name, and the second map then turns that into "renamed\c.txt".
    mManager->AddPathMap(L"Old/B.txt", L"c.txt");
    mManager->AddPathMap(L"c.txt", L"renamed\\c.txt");
    EXPECT_EQ(std::wstring(L"renamed\\c.txt"),
              mManager->GetRealName(L"old\\b.txt", nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ManifestTest, IterationAndEnumerationWalkTheListInOrder)
{
    LoadText(Sample());
    _dword size = 0;
    std::vector<std::wstring> names;
    // The walk ends with an empty name.
    for (std::wstring name = mManager->GetFirstManifestEntry(&size, nullptr); !name.empty();
         name = mManager->GetNextManifestEntry(&size, nullptr))
        names.push_back(name + L":" + std::to_wstring(size));
    const std::vector<std::wstring> expected = { L"data\\x.dat:1024", L"ui\\a.png:5", L"ui\\d.bin:12",
                                                 L"b.txt:7",          L"c.txt:9",     L"data\\y.dat:3" };
    EXPECT_EQ(expected, names);
    float progress = -1;
    auto stopAtSecond = [](const _char*, const _char*, _dword, const MD5Code*, const MD5Code*, _dword, _dword,
                           void* user1, void*) -> _bool { return ++*static_cast<int*>(user1) < 2; };
    int calls = 0;
    // The entry at which the callback stops is counted, hence 2. The progress still ends at 1, so
    // it does not tell whether the whole list was visited.
    EXPECT_EQ(2u, mManager->EnumerateManifest(stopAtSecond, &calls, nullptr, &progress));
    EXPECT_EQ(1.0f, progress);
    // Without a callback the call just counts the entries.
    EXPECT_EQ(6u, mManager->EnumerateManifest(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(ManifestTest, AManifestThatCannotBeLoadedChangesNothing)
{
    LoadText(Sample());
    // A missing file fails before the list is cleared, unlike the cut binary manifest, which
    // replaces it.
    EXPECT_FALSE(mManager->LoadManifest(L"absent.txt", nullptr, 0));
    EXPECT_EQ(SampleEntries(), Entries());
}

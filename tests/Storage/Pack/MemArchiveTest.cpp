// The memory archive: empty and writable, or over a pack image read through
// its dictionary in place; the checks of the image's extents; writes that
// copy their data.
#include "Source/Storage/Pack/MemArchive.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/ResourceManagerFixture.h"
#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::IDataStream;
using Tessik::MD5Code;
using Tessik::MemArchive;
using StorageTest::Bytes;
using StorageTest::PackBytes;

namespace
{

// Opens the memory archive over a pack image built in memory, or empty, and checks listing,
// reading and writing. The fixture builds the image once for each test: records first, then a
// dictionary that gives their offsets, since the archive finds its entries by that alone. Reads
// point straight into the image, while writes go to copies and leave it unchanged. The last test
// takes a pack from disk through the resource manager and serves it from memory.
_bool Collect(const _char* name, _dword number, void* user1, void*)
{
    static_cast<std::vector<std::wstring>*>(user1)->push_back(std::to_wstring(number) + L":" + name);
    return _true;
}

std::string ReadWhole(IDataStream* stream)
{
    std::string text(stream->GetSize(), ' ');
    EXPECT_TRUE(stream->ReadAt(&text[0], stream->GetSize(), 0));
    return text;
}

// A pack image with "a.txt" and "ui\b.txt", a free block and a dictionary
// naming both.
class MemArchiveTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    void SetUp() override
    {
        mA = mImage.AddRecord(L"a.txt", "hello", 0x100);
        const size_t freeBlock = mImage.AddFree(40);
        mB = mImage.AddRecord(L"ui\\b.txt", "bee");
        Bytes dictionary;
        // The data starts 8 bytes after the length given before it: 36 and 44 for "a.txt".
        // "ui\b.txt" is three characters longer, 6 bytes in UTF-16, which gives 42 and 50.
        StorageTest::AddEntryItem(dictionary, L"a.txt", (unsigned) mA, 36, (unsigned) mA + 44, 5, 0x100);
        StorageTest::AddEntryItem(dictionary, L"ui\\b.txt", (unsigned) mB, 42, (unsigned) mB + 50, 3);
        StorageTest::AddFreeItem(dictionary, (unsigned) freeBlock, 40);
        mImage.AddDictionary(dictionary);
        // Taken after the dictionary is added, so that the bytes hold the whole image.
        mBytes = mImage.Get();
    }

    bool Open(MemArchive& archive, const wchar_t* logicName)
    {
        return archive.OpenArchive(L"Image", logicName, mBytes.data(), (_dword) mBytes.size()) == 1;
    }

    PackBytes mImage;
    size_t mA = 0, mB = 0;
    // The archive reads from these bytes without a copy, so they must neither move nor change
    // while it is open.
    Bytes mBytes;
};

}

TEST_F(MemArchiveTest, AnImageListsItsDictionaryAndIsReadInPlace)
{
    MemArchive archive(mLock, nullptr);
    // The logic name loses its separators at both ends and its capitals: "\Mem/" becomes "mem".
    ASSERT_TRUE(Open(archive, L"\\Mem/"));
    EXPECT_EQ(std::wstring(L"image"), archive.GetArchiveName());
    EXPECT_EQ(std::wstring(L"mem"), archive.GetLogicName());
    EXPECT_EQ(2u, archive.GetResourceNumber());
    std::vector<std::wstring> names;
    EXPECT_EQ(2u, archive.EnumerateResource(Collect, &names, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::wstring>{ L"1:a.txt", L"2:ui\\b.txt" }), names);
    IDataStream* stream = archive.OpenResource(L"A.TXT");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(std::wstring(L"mem\\a.txt"), stream->GetName());
    // The stream's buffer is the record's data inside the image itself.
    EXPECT_EQ((void*) (mBytes.data() + mA + 44), stream->GetBuffer());
    EXPECT_EQ("hello", ReadWhole(stream));
    MD5Code checksum;
    stream->GetChecksum(&checksum);
    EXPECT_EQ(0x100u, checksum.mA);
    stream->Destroy(1);
    _dword size = 0;
    EXPECT_TRUE(archive.SearchResource(L"ui\\b.txt", &size, nullptr));
    EXPECT_EQ(3u, size);
}

TEST_F(MemArchiveTest, ImagesWithoutAReadableDictionaryFail)
{
    MemArchive archive(mLock, nullptr);
    // Both lengths end long before the dictionary, which is the last part of the image.
    EXPECT_FALSE(archive.OpenArchive(L"i", L"", mBytes.data(), 31));
    EXPECT_FALSE(archive.OpenArchive(L"i", L"", mBytes.data(), 32));
    // Records without a dictionary are not scanned.
    PackBytes plain;
    plain.AddRecord(L"a.txt", "hello");
    plain.AddRecord(L"b.txt", "hello again, longer");
    EXPECT_FALSE(archive.OpenArchive(L"i", L"", plain.Get().data(), (_dword) plain.Get().size()));
    // A failed open leaves the archive without entries, and the same object can be tried again, as
    // done here three times.
    EXPECT_EQ(0u, archive.GetResourceNumber());
}

TEST_F(MemArchiveTest, AnEntryReachingPastTheImageFailsTheOpen)
{
    PackBytes image;
    const size_t record = image.AddRecord(L"a.txt", "hello");
    Bytes dictionary;
    // The entry claims 5000 bytes where the record has 5. The extent is checked at the open, so no
    // stream can ever reach past the image.
    StorageTest::AddEntryItem(dictionary, L"a.txt", (unsigned) record, 36, (unsigned) record + 44, 5000);
    image.AddDictionary(dictionary);
    MemArchive archive(mLock, nullptr);
    EXPECT_FALSE(archive.OpenArchive(L"i", L"", image.Get().data(), (_dword) image.Get().size()));
    EXPECT_EQ(0u, archive.GetResourceNumber());
}

TEST_F(MemArchiveTest, WritesCopyTheirDataAndLeaveTheImageAlone)
{
    const Bytes before = mBytes;
    {
        // The inner block ends the archive before the image is compared, so a write on closing
        // would show as well.
        MemArchive archive(mLock, nullptr);
        ASSERT_TRUE(Open(archive, L""));
        char data[4] = { 'n', 'e', 'w', 0 };
        volatile _dword flag = 0;
        EXPECT_TRUE(archive.WriteResource(L"a.txt", data, 3, nullptr, &flag));
        // The flag is set to 1 by the time the successful write returns.
        EXPECT_EQ(1u, flag);
        // Changing the caller's buffer after the write must not reach the stored data.
        data[0] = 'X';
        IDataStream* stream = archive.OpenResource(L"a.txt");
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ("new", ReadWhole(stream));
        stream->Destroy(1);
        EXPECT_TRUE(archive.DeleteResource(L"ui\\b.txt"));
        EXPECT_FALSE(archive.DeleteResource(L"ui\\b.txt"));
        EXPECT_EQ(1u, archive.GetResourceNumber());
    }
    EXPECT_EQ(before, mBytes);
}

TEST_F(MemArchiveTest, AnEmptyArchiveStoresUnderNamesWithoutItsPrefix)
{
    MemArchive archive(mLock, nullptr);
    ASSERT_TRUE(archive.CreateArchive(L"Scratch", L"mem"));
    // The archive's own prefix is taken off, so the entry is stored as "sub\x.txt".
    EXPECT_TRUE(archive.WriteResource(L"Mem\\Sub\\X.txt", "x", 1, nullptr, nullptr));
    EXPECT_TRUE(archive.WriteResource(L"zero", nullptr, 0, nullptr, nullptr));
    // Null data with a size is accepted, and the entry keeps its 4 bytes.
    EXPECT_TRUE(archive.WriteResource(L"blank", nullptr, 4, nullptr, nullptr));
    std::vector<std::wstring> names;
    archive.EnumerateResource(Collect, &names, nullptr, nullptr);
    // The list is in order of name, not of writing.
    EXPECT_EQ((std::vector<std::wstring>{ L"1:blank", L"2:sub\\x.txt", L"3:zero" }), names);
    _dword size = 9;
    EXPECT_TRUE(archive.SearchResource(L"zero", &size, nullptr));
    EXPECT_EQ(0u, size);
    EXPECT_TRUE(archive.SearchResource(L"blank", &size, nullptr));
    EXPECT_EQ(4u, size);
}

class MemArchiveManagerTest : public StorageTest::ResourceManagerFixture
{
};

TEST_F(MemArchiveManagerTest, APackWrittenToDiskServesFromMemory)
{
    ASSERT_TRUE(mManager->CreatePackArchive(L"image.qlp", L"img"));
    const std::string text = StorageTest::RepeatedText(3000);
    ASSERT_TRUE(mManager->SaveResourceData(L"img\\big.txt", text.data(), (_dword) text.size(), nullptr));
    ASSERT_TRUE(mManager->SaveResourceData(L"img\\small.txt", "small", 5, nullptr));
    // Removing the archive closes the pack, so the file now has the dictionary that a memory
    // archive needs, and the prefix "img" is free again.
    ASSERT_TRUE(mManager->RemoveArchive(L"image.qlp"));
    const Bytes image = StorageTest::ReadBytes(PathOf(L"image.qlp"));
    ASSERT_TRUE(mManager->OpenMemArchive(L"image", L"img", image.data(), (_dword) image.size()));
    EXPECT_EQ(text, Load(L"img\\big.txt"));
    EXPECT_EQ("small", Load(L"img\\small.txt"));
    EXPECT_EQ(2u, mManager->GetResourceNumber());
    // The image is a local of this test while the manager lives on in the fixture, so the archive
    // has to go before the bytes do.
    EXPECT_TRUE(mManager->RemoveAllArchives());
}

// A file that is not a pack is refused and never written: opened as a pack
// archive, mounted through the resource manager or handed to the pack tool,
// it keeps every byte and its time stamp.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Storage/Pack/PackArchive.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/PackToolRun.h"

#include <windows.h>

#include <functional>
#include <string>

using StorageTest::Bytes;

namespace
{

struct ForeignFile
{
    const char* mWhat;
    Bytes mBytes;
};

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A pack header with another magic or version, followed by text.
Bytes Header(const char magic[4], unsigned int version)
{
    Bytes bytes(magic, magic + 4);
    StorageTest::PutDword(bytes, version);
    bytes.resize(16, 0);
    const Bytes rest = Text("some more bytes after the header");
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::vector<ForeignFile> ForeignFiles()
{
    const Bytes pack = StorageTest::PackBytes().Get();
    return {
        { "text", Text("this is a text file, forty-seven bytes long.\r\n") },
        { "wrong magic", Header("QLX", 5) },
        { "wrong version", Header("QLP", 4) },
        { "5 bytes", Bytes(pack.begin(), pack.begin() + 5) },
        // A right magic and version, but no room for the rest of a header.
        { "12 bytes of a pack header", Bytes(pack.begin(), pack.begin() + 12) },
        { "empty", Bytes() },
    };
}

FILETIME LastWriteTime(const std::wstring& path)
{
    FILETIME written = {};
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    return written;
}

// Writes the bytes and dates the file back to a fixed day, so that any write
// afterwards shows in its time stamp.
void PutDated(const std::wstring& path, const Bytes& bytes)
{
    StorageTest::WriteBytes(path, bytes);
    SYSTEMTIME day = { 2001, 3, 0, 14, 12, 0, 0, 0 };
    FILETIME dated = {};
    ::SystemTimeToFileTime(&day, &dated);
    HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &dated));
    ::CloseHandle(file);
}

class ForeignFileTest : public StorageTest::ResourceManagerFixture
{
protected:
    // Runs open on a dated foreign file of every kind and checks that each
    // is refused and left as it was.
    void ExpectUntouched(const char* path, const std::function<bool(const std::wstring&)>& open)
    {
        for (const ForeignFile& foreign : ForeignFiles())
        {
            SCOPED_TRACE(std::string(path) + ", " + foreign.mWhat);
            const std::wstring file = PathOf(L"x.qlp");
            PutDated(file, foreign.mBytes);
            const FILETIME before = LastWriteTime(file);
            EXPECT_FALSE(open(file));
            EXPECT_EQ(foreign.mBytes, StorageTest::ReadBytes(file));
            const FILETIME after = LastWriteTime(file);
            EXPECT_EQ(before.dwLowDateTime, after.dwLowDateTime);
            EXPECT_EQ(before.dwHighDateTime, after.dwHighDateTime);
        }
    }
};

}

TEST_F(ForeignFileTest, APackArchiveThatRefusedItsFileWritesNothingWhenDestroyed)
{
    ExpectUntouched("archive", [&](const std::wstring& file) {
        Tessik::PackArchive pack(mLock, nullptr);
        return pack.OpenArchive(file.c_str(), L"", 0, 0) != 0;
    });
}

TEST_F(ForeignFileTest, TheResourceManagerMountsNoForeignFileAndLeavesItAlone)
{
    ExpectUntouched("manager", [&](const std::wstring& file) {
        return mManager->OpenPackArchive(file.c_str(), L"pack", 0, 0) != 0 ||
               mManager->OpenPackArchiveReadOnly(file.c_str(), L"pack") != 0;
    });
    EXPECT_EQ(0u, mManager->GetArchiveNumber());
}

TEST_F(ForeignFileTest, ThePackToolsListingAndCheckingLeaveAForeignFileAlone)
{
    ExpectUntouched("tool", [&](const std::wstring&) {
        return StorageTest::RunPackTool(L"list x.qlp", mScratch.Path()) != 1 ||
               StorageTest::RunPackTool(L"check x.qlp pkg absent.txt", mScratch.Path()) != 1;
    });
}

// A real pack without a record is cut to its header when opened for writing,
// but opening it read-only (as the tool's listing does) leaves it whole.
TEST_F(ForeignFileTest, ReadOnlyOpeningNeverCutsAPackWithoutRecords)
{
    StorageTest::PackBytes pack;
    pack.AddFree(40);
    const std::wstring file = PathOf(L"x.qlp");
    PutDated(file, pack.Get());
    {
        Tessik::PackArchive archive(mLock, nullptr);
        ASSERT_TRUE(archive.OpenArchiveReadOnly(file.c_str(), L""));
        EXPECT_TRUE(archive.IsReadOnly());
        EXPECT_EQ(0u, archive.GetResourceNumber());
    }
    EXPECT_EQ(pack.Get(), StorageTest::ReadBytes(file));
    EXPECT_EQ(0, StorageTest::RunPackTool(L"list x.qlp", mScratch.Path()));
    EXPECT_EQ(pack.Get(), StorageTest::ReadBytes(file));
    {
        Tessik::PackArchive archive(mLock, nullptr);
        ASSERT_TRUE(archive.OpenArchive(file.c_str(), L"", 0, 0));
    }
    EXPECT_EQ(16u, StorageTest::ReadBytes(file).size());
}

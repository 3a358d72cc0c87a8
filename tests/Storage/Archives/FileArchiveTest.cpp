// The folder archive and its file stream: opening, names from outside, the
// trusted absolute path, whole-file rewrites, search checksums, enumeration.
#include "Source/Storage/Archives/FileArchive.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/StorageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::FileArchive;
using Tessik::IDataStream;
using Tessik::MD5Code;

namespace
{

// The lock comes from a base class, so it is constructed before mArchive, which takes it, and
// destroyed after it.
class FileArchiveTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::CreateDirectoryW(PathOf(L"root").c_str(), nullptr);
        // The folder has to exist first, since opening a missing one fails. The untidy logic name
        // is deliberate input: a test below expects "game" from it.
        ASSERT_TRUE(mArchive.OpenArchive(PathOf(L"root").c_str(), L"\\Game/ "));
    }

    // Writes to the disk directly, so a test's starting files do not depend on the archive's own
    // WriteResource.
    void Put(const std::wstring& name, const std::string& text)
    {
        StorageTest::WriteBytes(PathOf(L"root\\" + name), StorageTest::Bytes(text.begin(), text.end()));
    }

    std::string Get(const std::wstring& name)
    {
        const StorageTest::Bytes bytes = StorageTest::ReadBytes(PathOf(L"root\\" + name));
        return std::string(bytes.begin(), bytes.end());
    }

    FileArchive mArchive{ mLock };
};

// user1 must point to a vector of std::wstring. Number and name are joined, so one comparison
// checks order, numbering and path together, as in "1:a.txt".
_bool Collect(const _char* name, _dword number, void* user1, void*)
{
    static_cast<std::vector<std::wstring>*>(user1)->push_back(std::to_wstring(number) + L":" + name);
    return _true;
}

}

TEST_F(FileArchiveTest, OpeningKeepsTheNamesAndAFullPathWithoutTheCurrentFolder)
{
    EXPECT_STREQ(L"game", mArchive.GetLogicName());
    EXPECT_EQ(0u, mArchive.GetType());
    const std::wstring full = StorageTest::Lowercase(PathOf(L"root"));
    EXPECT_EQ(full, std::wstring(mArchive.GetFullPath()));

    // A relative path is made full against the current folder, which stays.
    Tessik::ScopedCurrentDir inside(mScratch.Path());
    // The same folder, given relative to the scratch folder and with a trailing backslash, must
    // give the same full path as before; the logic name "." becomes empty.
    FileArchive relative(mLock);
    ASSERT_TRUE(relative.OpenArchive(L"root\\", L"."));
    EXPECT_STREQ(L"", relative.GetLogicName());
    EXPECT_EQ(full, std::wstring(relative.GetFullPath()));
    EXPECT_EQ(std::wstring((const wchar_t*) mScratch.Path()),
              std::wstring((const wchar_t*) Tessik::FileSystem::GetCurrentDir()));
}

TEST_F(FileArchiveTest, OpeningAFileOrAMissingFolderFailsAndCreatingMakesTheFolders)
{
    Put(L"plain.txt", "x");
    FileArchive archive(mLock);
    EXPECT_FALSE(archive.OpenArchive(PathOf(L"root\\plain.txt").c_str(), L""));
    EXPECT_FALSE(archive.OpenArchive(PathOf(L"missing").c_str(), L""));
    // None of the three levels exists yet, so this shows that the whole chain of folders is made.
    EXPECT_TRUE(archive.CreateArchive(PathOf(L"made\\deep\\er").c_str(), L"x"));
    EXPECT_TRUE(Tessik::FileSystem::IsFolder(PathOf(L"made\\deep\\er").c_str()));
}

TEST_F(FileArchiveTest, NamesThatLeaveTheFolderAreRefusedForEveryOperation)
{
    Put(L"inside.txt", "keep");
    // Covers steps to a parent, drive, network and root paths, a colon inside a name, Windows
    // device names even with an extension or in a subfolder, a "." part, a control character and
    // the empty name. In sub\..\..\x the first step back only undoes sub; the second leaves the
    // root.
    const wchar_t* refused[] = { L"..\\x", L"sub\\..\\..\\x", L"C:\\x", L"\\\\host\\x", L"\\x", L"a:b", L"con",
                                 L"con.txt", L"sub\\aux", L"a\\.\\b", L"x\x01y", L"" };
    volatile _dword flag = 0;
    for (const wchar_t* name : refused)
    {
        EXPECT_FALSE(mArchive.WriteResource(name, "data", 4, nullptr, &flag)) << name;
        // A refused write must still report completion through the flag, or a caller polling it
        // would wait forever.
        EXPECT_EQ((_dword) Tessik::IResourceManager::_ASYNC_DONE_FALSE, flag);
        EXPECT_FALSE(mArchive.DeleteResource(name)) << name;
        EXPECT_EQ(nullptr, mArchive.OpenResource(name)) << name;
        EXPECT_FALSE(mArchive.SearchResource(name, nullptr, nullptr)) << name;
    }
    // The old file is intact and still the only resource, so no refused write left a file in the
    // folder and no refused delete removed this one.
    EXPECT_EQ("keep", Get(L"inside.txt"));
    EXPECT_EQ(1u, mArchive.GetResourceNumber());
}

TEST_F(FileArchiveTest, OnlyTheTrustedCallTakesAnAbsolutePath)
{
    StorageTest::WriteBytes(PathOf(L"outside.txt"), StorageTest::Bytes(3, 'o'));
    // The file exists, so the null result comes from the kind of path and not from a missing file.
    EXPECT_EQ(nullptr, mArchive.OpenResource(PathOf(L"outside.txt").c_str()));
    IDataStream* stream = mArchive.OpenTrustedResource(PathOf(L"outside.txt").c_str());
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(3u, stream->GetSize());
    stream->Destroy(1);
}

TEST_F(FileArchiveTest, WritingCreatesFoldersAndSetsTheFlag)
{
    volatile _dword flag = 0;
    MD5Code ignored;
    // Neither folder exists beforehand. The name is written with forward slashes and deleted with
    // backslashes, so both must lead to the same file.
    ASSERT_TRUE(mArchive.WriteResource(L"sub/dir/new.bin", "bytes", 5, &ignored, &flag));
    EXPECT_EQ(1u, flag);
    EXPECT_EQ("bytes", Get(L"sub\\dir\\new.bin"));
    EXPECT_TRUE(mArchive.DeleteResource(L"sub\\dir\\new.bin"));
    // The second delete fails because the first has already removed the file.
    EXPECT_FALSE(mArchive.DeleteResource(L"sub\\dir\\new.bin"));
}

TEST_F(FileArchiveTest, TheStreamReadsAndWritesInPlaceAndWriteAllCutsALongerFile)
{
    Put(L"text.txt", "a longer old text");
    // Opened in mixed case, while the stream reports the name in lower case.
    IDataStream* stream = mArchive.OpenResource(L"Text.TXT");
    ASSERT_NE(nullptr, stream);
    EXPECT_STREQ(L"text.txt", stream->GetName());
    EXPECT_EQ(nullptr, stream->GetBuffer());
    MD5Code zero, stored;
    // Made non-zero first, so that equality with zero proves GetChecksum wrote to it.
    stored.mA = 1;
    stream->GetChecksum(&stored);
    EXPECT_EQ(zero, stored);
    char buffer[8] = {};
    // Reads 6 bytes from offset 2 of "a longer old text", which is "longer".
    EXPECT_TRUE(stream->ReadAt(buffer, 6, 2));
    EXPECT_EQ(std::string("longer"), std::string(buffer, 6));
    // The text has 17 bytes and this read would end at 20, so it fails as a whole instead of
    // returning the 5 bytes that remain.
    EXPECT_FALSE(stream->ReadAt(buffer, 8, 12));

    ByteBuffer shorter;
    shorter.Append("new", 3);
    // 3 bytes replace 17. Without cutting the file, the old tail would remain behind "new".
    ASSERT_TRUE(stream->WriteAll(shorter, 0));
    EXPECT_EQ(3u, stream->GetSize());
    stream->Destroy(1);
    // Read from the disk after the stream is destroyed, so the check does not rely on the stream's
    // own view.
    EXPECT_EQ("new", Get(L"text.txt"));
}

TEST_F(FileArchiveTest, SearchGivesTheSizeAndTheChecksumOverTheGivenName)
{
    ::CreateDirectoryW(PathOf(L"root\\sub").c_str(), nullptr);
    Put(L"sub\\file.dat", "12345");
    _dword size = 0;
    MD5Code checksum, expected;
    ASSERT_TRUE(mArchive.SearchResource(L"sub\\File.dat", &size, &checksum));
    EXPECT_EQ(5u, size);
    // The name is part of the checksum. The search used "File.dat", yet the expected value is
    // computed over the lower-case name, so letter case must not change the result.
    Tessik::MD5::ComputeNamed(L"sub\\file.dat", "12345", 5, expected);
    EXPECT_EQ(expected, checksum);
    ::CreateDirectoryW(PathOf(L"root\\folder").c_str(), nullptr);
    // A folder exists under this name but is not a resource, so the search fails just as for an
    // absent file.
    EXPECT_FALSE(mArchive.SearchResource(L"folder", &size, nullptr));
    EXPECT_FALSE(mArchive.SearchResource(L"absent.dat", &size, nullptr));
}

TEST_F(FileArchiveTest, EnumerationReportsRelativePathsAndProgress)
{
    Put(L"a.txt", "a");
    ::CreateDirectoryW(PathOf(L"root\\sub").c_str(), nullptr);
    Put(L"sub\\b.txt", "b");
    std::vector<std::wstring> seen;
    // Starts outside the range of a progress value, so the later 1.0 must have been written by the
    // enumeration.
    float progress = -1.0f;
    EXPECT_EQ(2u, mArchive.EnumerateResource(Collect, &seen, nullptr, &progress));
    EXPECT_EQ(1.0f, progress);
    // Numbers start at 1 and the folder sub gets no entry of its own; it appears only in the path
    // of its file.
    EXPECT_EQ((std::vector<std::wstring>{ L"1:a.txt", L"2:sub\\b.txt" }), seen);
    EXPECT_EQ(2u, mArchive.GetResourceNumber());
}

// The file handle wrapper: short reads, sizes, positions, attributes and the
// delete-on-close share bit.
#include "Source/Common/Files/File.h"
#include "Source/Common/Files/FileFinder.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"

#include "tests/Support/TestProcess.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using Tessik::File;

using TestSupport::Text;

namespace
{

// Reads through Win32 itself rather than through File, so a check of written bytes doesn't rest on
// the class under test. A file that can't be opened gives "<missing>", which stays distinct from
// an empty one, and no more than 4096 bytes come back.
std::string Contents(const std::wstring& path)
{
    // Sharing for reading only makes this open fail while a handle with write access is still
    // open, so a test has to close its File before it calls here.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char buffer[4096];
    DWORD read = 0;
    ::ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
    ::CloseHandle(file);
    return std::string(buffer, read);
}

class FileTest : public ::testing::Test
{
protected:
    std::wstring PathOf(const wchar_t* name) const { return Text(mScratch.Path()) + L"\\" + name; }

    TestSupport::ScratchFolder mScratch;
};

}

TEST_F(FileTest, AReadPastTheEndFailsWithoutACountAndSucceedsWithOne)
{
    const std::string sixty(60, 'x');
    mScratch.WriteFile(L"sixty.bin", sixty.data(), 60);
    File file;
    ASSERT_TRUE(file.Open(PathOf(L"sixty.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    char buffer[100];
    // Without a count argument a short read is a failure: 100 bytes are asked for and the file
    // holds 60.
    EXPECT_FALSE(file.Read(buffer, 100));

    // The failed read may have moved the position, so the second read starts from the front again
    // to find the same 60 bytes.
    ASSERT_TRUE(file.Seek(0));
    _dword count = 0;
    EXPECT_TRUE(file.Read(buffer, 100, &count));
    EXPECT_EQ(60u, count);
    // The position is now at the end and the handle was opened for reading only, yet a request for
    // zero bytes succeeds, even as a write.
    EXPECT_TRUE(file.Read(buffer, 0));
    EXPECT_TRUE(file.Write(buffer, 0));
}

TEST_F(FileTest, CreatingAFileMakesItsFoldersAndWritingReplacesAReadOnlyFile)
{
    // Neither a nor b exists in the scratch folder yet, so Open has to make both levels before it
    // can create the file.
    const std::wstring path = PathOf(L"a\\b\\new.txt");
    {
        File file;
        ASSERT_TRUE(file.Open(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS));
        EXPECT_TRUE(file.Write("first", 5));
    }
    // Windows refuses CREATE_ALWAYS with write access on a read-only file, so the next Open
    // succeeds only if the attribute is dealt with first.
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    {
        File file;
        ASSERT_TRUE(file.Open(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS));
        EXPECT_TRUE(file.Write("second", 6));
    }
    EXPECT_EQ("second", Contents(path));
}

TEST_F(FileTest, SetSizeCutsOrExtendsAndKeepsThePosition)
{
    const std::wstring path = PathOf(L"sized.bin");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS));
    ASSERT_TRUE(file.Write("0123456789", 10));
    // The position stays at 10 after this, so "ab" lands on bytes 10 and 11 and the size remains
    // 20. Had the position moved to the new end, the size would be 22.
    ASSERT_TRUE(file.SetSize(20));
    ASSERT_TRUE(file.Write("ab", 2));
    _dword size = 0;
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(20u, size);

    // The cut goes below the position, which is 12 by now, and only the first four bytes remain.
    ASSERT_TRUE(file.SetSize(4));
    ASSERT_TRUE(file.GetSize(size));
    EXPECT_EQ(4u, size);
    // The file was opened without any sharing, so Contents could not open it before this.
    file.Close();
    EXPECT_EQ("0123", Contents(path));
}

TEST_F(FileTest, TextIsWrittenInTheSystemCodePageWithoutTerminator)
{
    const std::wstring path = PathOf(L"text.txt");
    {
        File file;
        ASSERT_TRUE(file.Open(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS));
        ASSERT_TRUE(file.WriteText(L"caf\x00e9"));
    }
    // The expected bytes are converted at run time, so the test holds whichever code page the
    // system uses. The conversion includes the terminator, which ends the string below, while
    // Contents returns every byte read, so a terminator written to the file would make the two
    // differ.
    char ansi[8] = {};
    ::WideCharToMultiByte(CP_ACP, 0, L"caf\x00e9", -1, ansi, sizeof(ansi), nullptr, nullptr);
    EXPECT_EQ(std::string(ansi), Contents(path));
}

TEST_F(FileTest, TheDeleteOnCloseBitRemovesTheFileWhenItCloses)
{
    const std::wstring path = PathOf(L"scratch.tmp");
    {
        File file;
        // The bit travels in the share argument, in the place of the ordinary sharing flags.
        ASSERT_TRUE(file.Open(path.c_str(), GENERIC_WRITE, File::_SHARE_DELETE_ON_CLOSE, CREATE_ALWAYS));
        EXPECT_TRUE(file.Write("x", 1));
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(path.c_str()));
    }
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesW(path.c_str()));
}

TEST_F(FileTest, OpeningAMissingFileFailsAndLeavesTheObjectClosed)
{
    File file;
    EXPECT_FALSE(file.Open(PathOf(L"missing.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileTest, AFinderReportsNamesSizesAndFolders)
{
    mScratch.WriteFile(L"one.bin", "12345", 5);
    ASSERT_TRUE(::CreateDirectoryW(PathOf(L"sub").c_str(), nullptr));
    Tessik::FileFinder finder;
    Tessik::FileInfo info;
    ASSERT_TRUE(finder.FindFirst(PathOf(L"one.bin").c_str(), info));
    EXPECT_EQ(L"one.bin", Text(info.mName));
    EXPECT_EQ(5u, info.mSize);
    EXPECT_FALSE(info.IsFolder());
    // An exact name has a single match, so the search is over after the first result.
    EXPECT_FALSE(finder.FindNext(info));
    // The finder is used again without a Close in between, so a new search has to replace the old
    // one.
    ASSERT_TRUE(finder.FindFirst(PathOf(L"sub").c_str(), info));
    EXPECT_TRUE(info.IsFolder());
    finder.Close();
    // After Close there is no search to go on with, and that is reported as no further match.
    EXPECT_FALSE(finder.FindNext(info));
    EXPECT_FALSE(finder.FindFirst(PathOf(L"none*").c_str(), info));
}

TEST_F(FileTest, AScopedCurrentDirEntersAMadeFolderAndReturns)
{
    const Tessik::String before = Tessik::FileSystem::GetCurrentDir();
    // Neither level of this path exists, so entering it also has to create it.
    const std::wstring inner = PathOf(L"enter\\here");
    {
        Tessik::ScopedCurrentDir scoped(inner.c_str());
        EXPECT_EQ(inner, Text(Tessik::FileSystem::GetCurrentDir()));
    }
    // The current directory belongs to the whole process, so one that wasn't restored would carry
    // over into later tests.
    EXPECT_EQ(Text(before), Text(Tessik::FileSystem::GetCurrentDir()));
}

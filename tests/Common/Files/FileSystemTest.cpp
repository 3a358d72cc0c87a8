// The file system functions on small trees: folders, whole files, copies and
// moves, tree walks and deletion (links are never followed), the named file
// checksum, the writability probe and embedded resources.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"

#include "tests/Support/FolderLink.h"
#include "tests/Support/TestProcess.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using Tessik::FileSystem;

using TestSupport::Text;

namespace
{

// The check for INVALID_FILE_ATTRIBUTES must stay: that value has all bits set, so a missing path
// would otherwise pass for a folder.
bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// True for files and folders alike; tests that need a folder use IsFolder.
bool Exists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The marker for an unreadable file differs from the empty string, so a missing file is not taken
// for an empty one.
std::string Contents(const std::wstring& path)
{
    Tessik::ByteBuffer buffer;
    if (!FileSystem::Open(path.c_str(), buffer))
        return "<missing>";
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

// Collects what a walk reports; stops after mLimit files when set.
struct Walk
{
    std::vector<std::wstring> mNames;
    std::vector<_dword> mNumbers;
    // Zero means no limit.
    size_t mLimit = 0;

    // The callback handed to the walks. It is static because they take a plain function, so the
    // Walk object travels in user1. user2 must arrive as the fixed value 0x1234, which shows that
    // both pointers are passed through unchanged and in order.
    static _bool Collect(const _char* name, _dword number, void* user1, void* user2)
    {
        Walk* walk = static_cast<Walk*>(user1);
        EXPECT_EQ(reinterpret_cast<void*>(0x1234), user2);
        walk->mNames.push_back(name);
        walk->mNumbers.push_back(number);
        // False ends the walk. With a limit of 2 the first file gives 1 < 2 and goes on, the
        // second gives 2 < 2 and stops, so the file that reaches the limit is still recorded.
        return walk->mLimit == 0 || walk->mNames.size() < walk->mLimit;
    }

    // The file system promises no order of entries, so tests compare a sorted copy; mNames keeps
    // the order of the calls.
    std::vector<std::wstring> Sorted() const
    {
        std::vector<std::wstring> names = mNames;
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Gives each test its own scratch folder and helpers that take names relative to it, so the tests
// do not meet each other's files.
class FileSystemTest : public ::testing::Test
{
protected:
    std::wstring PathOf(const std::wstring& name) const { return Text(mScratch.Path()) + L"\\" + name; }
    void Write(const std::wstring& name, const std::string& bytes) const
    {
        // Save makes the folders that are missing on the way, so callers can write into deep paths
        // at once. A failed ASSERT leaves this helper only; the test itself goes on.
        ASSERT_TRUE(FileSystem::Save((_dword) bytes.size(), bytes.data(), PathOf(name).c_str()));
    }

    // f1, f2 and sub\f3 in the folder tree.
    void MakeTree(const std::wstring& tree) const
    {
        Write(tree + L"\\f1", "one");
        Write(tree + L"\\f2", "two");
        Write(tree + L"\\sub\\f3", "three");
    }

    // Passes the walk as user1 and the constant that Collect expects as user2; another value there
    // would fail each reported file.
    _dword WalkFiles(const std::wstring& path, Walk& walk) const
    {
        return FileSystem::EnumerateFiles(path.c_str(), &Walk::Collect, &walk, reinterpret_cast<void*>(0x1234));
    }

    TestSupport::ScratchFolder mScratch;
};

}

TEST_F(FileSystemTest, CreateDirMakesEveryMissingFolderOfThePath)
{
    EXPECT_FALSE(FileSystem::CreateDir(L""));
    // A bare drive has no folder to make and counts as success, while an empty path is a failure.
    EXPECT_TRUE(FileSystem::CreateDir(L"C:"));

    EXPECT_TRUE(FileSystem::CreateDir(PathOf(L"a\\b").c_str()));
    EXPECT_TRUE(IsFolder(PathOf(L"a")));
    EXPECT_TRUE(IsFolder(PathOf(L"a\\b")));
    EXPECT_TRUE(FileSystem::CreateDir(PathOf(L"a\\b").c_str())) << "an existing folder";

    // Forward slashes separate folders just as backslashes do.
    EXPECT_TRUE(FileSystem::CreateDir(PathOf(L"c/d/e").c_str()));
    EXPECT_TRUE(IsFolder(PathOf(L"c\\d\\e")));
    EXPECT_TRUE(FileSystem::CreateDir(PathOf(L"f\\g\\").c_str())) << "a trailing separator";
    EXPECT_TRUE(IsFolder(PathOf(L"f\\g")));

    Write(L"file", "x");
    EXPECT_FALSE(FileSystem::CreateDir(PathOf(L"file\\inner").c_str())) << "a file in the way";
}

TEST_F(FileSystemTest, SaveWritesOrSizesAFileAndOpenAndGetFileSizeReadItBack)
{
    Write(L"deep\\saved.bin", "payload");
    EXPECT_EQ("payload", Contents(PathOf(L"deep\\saved.bin")));
    _dword size = 0;
    EXPECT_TRUE(FileSystem::GetFileSize(PathOf(L"deep\\saved.bin").c_str(), size));
    EXPECT_EQ(7u, size);

    // Without data Save gives the file the asked size, here growing the old 7 bytes to 300. The
    // test settles the size but not what the new bytes are.
    ASSERT_TRUE(FileSystem::Save(300, nullptr, PathOf(L"deep\\saved.bin").c_str()));
    EXPECT_TRUE(FileSystem::GetFileSize(PathOf(L"deep\\saved.bin").c_str(), size));
    EXPECT_EQ(300u, size);

    EXPECT_FALSE(FileSystem::GetFileSize(PathOf(L"missing").c_str(), size));
    Tessik::ByteBuffer buffer;
    EXPECT_FALSE(FileSystem::Open(PathOf(L"missing").c_str(), buffer));
}

TEST_F(FileSystemTest, CopyAndMoveMakeTheTargetFolderAndReplaceAnOldTarget)
{
    Write(L"source", "new");
    Write(L"old\\copy", "old");
    Write(L"old\\moved", "old");

    EXPECT_TRUE(FileSystem::Copy(PathOf(L"source").c_str(), PathOf(L"made\\copy").c_str()));
    EXPECT_EQ("new", Contents(PathOf(L"made\\copy")));
    EXPECT_TRUE(FileSystem::Copy(PathOf(L"source").c_str(), PathOf(L"old\\copy").c_str()));
    EXPECT_EQ("new", Contents(PathOf(L"old\\copy")));

    // Comes after the copies because it takes the source away. The two failing calls below then
    // use that missing source.
    EXPECT_TRUE(FileSystem::Move(PathOf(L"source").c_str(), PathOf(L"old\\moved").c_str()));
    EXPECT_EQ("new", Contents(PathOf(L"old\\moved")));
    EXPECT_FALSE(Exists(PathOf(L"source")));

    EXPECT_FALSE(FileSystem::Copy(PathOf(L"source").c_str(), PathOf(L"never\\copy").c_str()));
    EXPECT_FALSE(FileSystem::Move(PathOf(L"source").c_str(), PathOf(L"never\\moved").c_str()));
    // A failed copy or move must not leave a newly made target folder behind.
    EXPECT_FALSE(Exists(PathOf(L"never")));
}

TEST_F(FileSystemTest, DeleteRemovesAReadOnlyFile)
{
    Write(L"locked", "x");
    // Windows refuses to delete a file with this attribute, so Delete has to clear it first. A
    // second call on the now missing file reports failure.
    ASSERT_TRUE(::SetFileAttributesW(PathOf(L"locked").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FileSystem::Delete(PathOf(L"locked").c_str()));
    EXPECT_FALSE(Exists(PathOf(L"locked")));
    EXPECT_FALSE(FileSystem::Delete(PathOf(L"locked").c_str()));
}

TEST_F(FileSystemTest, SetCurrentDirMakesAMissingFolderFirst)
{
    // The current folder belongs to the whole process, so it is put back at the end. Otherwise
    // later tests would run inside this scratch folder, and Windows would not let it be removed.
    const Tessik::String before = FileSystem::GetCurrentDir();
    EXPECT_TRUE(FileSystem::SetCurrentDir(PathOf(L"work\\here").c_str()));
    EXPECT_EQ(PathOf(L"work\\here"), Text(FileSystem::GetCurrentDir()));
    FileSystem::SetCurrentDir(before);
}

TEST_F(FileSystemTest, DeleteDirRemovesATreeWithReadOnlyEntries)
{
    MakeTree(L"tree");
    Write(L"tree\\sub\\deeper\\f4", "four");
    ASSERT_TRUE(::SetFileAttributesW(PathOf(L"tree\\sub\\f3").c_str(), FILE_ATTRIBUTE_READONLY));
    // A read-only folder cannot be removed on Windows either, so clearing the attribute on files
    // alone would leave the tree standing.
    ASSERT_TRUE(::SetFileAttributesW(PathOf(L"tree\\sub\\deeper").c_str(), FILE_ATTRIBUTE_READONLY));

    EXPECT_TRUE(FileSystem::DeleteDir(PathOf(L"tree").c_str()));
    EXPECT_FALSE(Exists(PathOf(L"tree")));
}

TEST_F(FileSystemTest, DeleteDirRemovesALinkButNeverWhatItPointsAt)
{
    Write(L"outside\\keep.txt", "keep");
    Write(L"tree\\f1", "one");
    TestSupport::FolderLink link(PathOf(L"outside").c_str(), PathOf(L"tree\\link").c_str());
    if (!link.IsMade())
        GTEST_SKIP() << "links cannot be made here";
    // Proves first that the link works. With a dead link the kept file would say nothing about
    // DeleteDir.
    ASSERT_EQ("keep", Contents(PathOf(L"tree\\link\\keep.txt")));

    // The result is not checked: the test is about the file behind the link surviving and the
    // tree's own file going away.
    FileSystem::DeleteDir(PathOf(L"tree").c_str());

    EXPECT_EQ("keep", Contents(PathOf(L"outside\\keep.txt")));
    EXPECT_FALSE(Exists(PathOf(L"tree\\f1")));
}

TEST_F(FileSystemTest, EnumerateFilesReportsEveryFileByItsRelativePath)
{
    MakeTree(L"tree");
    const std::vector<std::wstring> all = { L"f1", L"f2", L"sub\\f3" };
    // Four spellings of the same folder: plain, with either separator at the end, and with *.*,
    // which here also matches names without a dot such as f1.
    for (const std::wstring& path : { PathOf(L"tree"), PathOf(L"tree\\"), PathOf(L"tree/"), PathOf(L"tree\\*.*") })
    {
        Walk walk;
        EXPECT_EQ(3u, WalkFiles(path, walk));
        EXPECT_EQ(all, walk.Sorted());
        // The number passed to the callback starts at 1 and runs on through subfolders; it is not
        // restarted in sub.
        EXPECT_EQ((std::vector<_dword>{ 1, 2, 3 }), walk.mNumbers);
    }
    // Without a callback the walk just counts.
    EXPECT_EQ(3u, FileSystem::EnumerateFiles(PathOf(L"tree").c_str(), nullptr, nullptr, nullptr));
}

TEST_F(FileSystemTest, EnumerateFilesStopsWhenTheCallbackSaysSo)
{
    MakeTree(L"tree");
    Walk walk;
    walk.mLimit = 2;
    // The file whose callback returned false is included in the count, so the result is 2 and not
    // 1.
    EXPECT_EQ(2u, WalkFiles(PathOf(L"tree"), walk));
    EXPECT_EQ(2u, walk.mNames.size());
}

TEST_F(FileSystemTest, EnumerateFilesTakesPatternsAndSingleFiles)
{
    MakeTree(L"tree");
    Write(L"tree\\sub\\f3.txt", "text");
    Write(L"tree\\top.txt", "text");
    Walk patterned;
    // The pattern selects files but does not keep the walk out of subfolders: sub does not match
    // *.txt, yet sub\f3.txt is found.
    EXPECT_EQ(2u, WalkFiles(PathOf(L"tree\\*.txt"), patterned));
    EXPECT_EQ((std::vector<std::wstring>{ L"sub\\f3.txt", L"top.txt" }), patterned.Sorted());

    Walk single;
    // A path to a file is a walk of one, reported by its bare name. A path that does not exist
    // gives 0.
    EXPECT_EQ(1u, WalkFiles(PathOf(L"tree\\f2"), single));
    EXPECT_EQ(std::vector<std::wstring>{ L"f2" }, single.mNames);

    Walk none;
    EXPECT_EQ(0u, WalkFiles(PathOf(L"nothing"), none));
}

TEST_F(FileSystemTest, EnumerateFilesDoesNotFollowLinks)
{
    MakeTree(L"tree");
    Write(L"outside\\secret", "x");
    TestSupport::FolderLink out(PathOf(L"outside").c_str(), PathOf(L"tree\\link").c_str());
    // This link points back to a folder above it, so a walk that followed it would go round in
    // circles.
    TestSupport::FolderLink loop(PathOf(L"tree").c_str(), PathOf(L"tree\\sub\\loop").c_str());
    if (!out.IsMade() || !loop.IsMade())
        GTEST_SKIP() << "links cannot be made here";
    Walk walk;
    EXPECT_EQ(3u, WalkFiles(PathOf(L"tree"), walk));
    EXPECT_EQ((std::vector<std::wstring>{ L"f1", L"f2", L"sub\\f3" }), walk.Sorted());
}

TEST_F(FileSystemTest, EnumerateTreeWithoutFilesReportsTheFolders)
{
    MakeTree(L"tree");
    Write(L"tree\\sub\\deeper\\f4", "four");
    Write(L"tree\\other\\f5", "five");
    Walk walk;
    // EnumerateTree counts through the caller's variable, so the caller has to give it a start
    // value.
    _dword counter = 0;
    // With _false, _true at the end the folders are reported and the files f1 to f5 are not. The
    // nested folder appears with its path from the top, as sub\deeper.
    EXPECT_TRUE(FileSystem::EnumerateTree(PathOf(L"tree\\*").c_str(), L"", &counter, &Walk::Collect, &walk,
                                          reinterpret_cast<void*>(0x1234), _false, _true));
    EXPECT_EQ(3u, counter);
    EXPECT_EQ((std::vector<std::wstring>{ L"other", L"sub", L"sub\\deeper" }), walk.Sorted());
}

TEST_F(FileSystemTest, EnumerateDirReportsOnlyTheFilesOfOneFolder)
{
    MakeTree(L"tree");
    // Starts at 10 to show that the count is added to and not reset: two files make it 12. sub\f3
    // is missing from the result because subfolders are not entered.
    _dword counter = 10;
    Walk walk;
    EXPECT_TRUE(FileSystem::EnumerateDir(PathOf(L"tree\\*.*").c_str(), L"base", &counter, &Walk::Collect, &walk,
                                         reinterpret_cast<void*>(0x1234)));
    EXPECT_EQ(12u, counter);
    EXPECT_EQ((std::vector<std::wstring>{ L"base\\f1", L"base\\f2" }), walk.Sorted());

    EXPECT_FALSE(FileSystem::EnumerateDir(L"", L"", &counter, nullptr, nullptr, nullptr));
    // A pattern that matches nothing is still success, unlike the empty path above.
    EXPECT_TRUE(FileSystem::EnumerateDir(PathOf(L"tree\\*.none").c_str(), L"", &counter, nullptr, nullptr, nullptr));
}

TEST_F(FileSystemTest, TheFileChecksumCoversTheLowerCasedNameItsTerminatorAndTheBytes)
{
    // The length is given because the text contains a zero byte that would otherwise end it.
    Write(L"Data.bin", std::string("\x01\x02\x03\x00\xff", 5));
    const Tessik::String before = FileSystem::GetCurrentDir();
    // The name as passed becomes part of the checksum, so the file must be reachable by its bare
    // name and not by a full path that differs on each machine.
    ASSERT_TRUE(FileSystem::SetCurrentDir(mScratch.Path()));

    // The UTF-16 text "data.bin", two zero bytes, then the file's bytes.
    const unsigned char block[] = { 'd', 0, 'a', 0, 't', 0, 'a', 0, '.', 0, 'b', 0, 'i', 0, 'n', 0,
                                    0,   0, 1,   2, 3,   0, 0xff };
    Tessik::MD5Code expected;
    Tessik::MD5::Compute(block, sizeof(block), expected);
    Tessik::MD5Code checksum;
    EXPECT_TRUE(FileSystem::GetFileChecksum(L"Data.bin", checksum));
    // Put back before the comparison, so the process leaves the scratch folder whatever the
    // checksum turns out to be.
    FileSystem::SetCurrentDir(before);
    EXPECT_EQ(expected, checksum);

    // The same bytes under another name: "x\y", terminator, bytes.
    const unsigned char named[] = { 'x', 0, '\\', 0, 'y', 0, 0, 0, 1, 2, 3, 0, 0xff };
    Tessik::MD5::Compute(named, sizeof(named), expected);
    // The file is read from the first path, but the second name goes into the checksum,
    // lower-cased as before: 6 + 2 + 5 = 13 bytes.
    EXPECT_TRUE(FileSystem::GetNamedFileChecksum(PathOf(L"Data.bin").c_str(), L"X\\Y", checksum));
    EXPECT_EQ(expected, checksum);

    EXPECT_FALSE(FileSystem::GetFileChecksum(PathOf(L"missing.bin").c_str(), checksum));
}

TEST_F(FileSystemTest, IsWritableProbesAFolderAndLeavesNothingBehind)
{
    EXPECT_TRUE(FileSystem::IsWritable(mScratch.Path()));
    Walk left;
    // A walk of the folder finds nothing, so any file used for the probe is gone again.
    EXPECT_EQ(0u, WalkFiles(Text(mScratch.Path()), left));

    // A folder that does not exist yet counts as writable if it can be made, and it must not
    // remain afterwards.
    EXPECT_TRUE(FileSystem::IsWritable(PathOf(L"fresh").c_str()));
    EXPECT_FALSE(Exists(PathOf(L"fresh")));

    Write(L"blocker", "x");
    EXPECT_FALSE(FileSystem::IsWritable(PathOf(L"blocker\\inner").c_str()));
}

TEST_F(FileSystemTest, ExtractResourceSavesAnEmbeddedResourceIntoAFile)
{
    EXPECT_TRUE(FileSystem::ExtractResource(L"FIXTUREDATA", PathOf(L"out\\fixture.bin").c_str()));
    // 14 letters and spaces, the line end and 4 binary bytes make 20. The explicit length is
    // needed for the zero byte among them.
    EXPECT_EQ(std::string("Tessik fixture\r\n\x00\x01\xfe\xff", 20), Contents(PathOf(L"out\\fixture.bin")));

    // An empty resource is treated like a missing one: failure, and no empty file is made.
    EXPECT_FALSE(FileSystem::ExtractResource(L"EMPTYDATA", PathOf(L"empty.bin").c_str()));
    EXPECT_FALSE(FileSystem::ExtractResource(L"NOSUCHDATA", PathOf(L"none.bin").c_str()));
    EXPECT_FALSE(Exists(PathOf(L"empty.bin")));
    EXPECT_FALSE(Exists(PathOf(L"none.bin")));
}

TEST_F(FileSystemTest, AFileEqualsAnEmbeddedResourceOnlyByteForByte)
{
    const std::string fixture("Tessik fixture\r\n\x00\x01\xfe\xff", 20);
    struct Case
    {
        const wchar_t* mResource;
        std::string mBytes;
        bool mEqual;
    };
    // The near misses are one byte short, one byte long, and the same length with one letter in
    // the other case. An empty resource does not even equal an empty file.
    const Case cases[] = {
        { L"FIXTUREDATA", fixture, true },
        { L"FIXTUREDATA", fixture.substr(0, 19), false },
        { L"FIXTUREDATA", fixture + "x", false },
        { L"FIXTUREDATA", std::string("Tessik fixturE\r\n\x00\x01\xfe\xff", 20), false },
        { L"EMPTYDATA", "", false },
        { L"NOSUCHDATA", fixture, false },
    };
    for (const Case& one : cases)
    {
        // Each pass overwrites the same file, sometimes with fewer bytes than before, so it relies
        // on Save not leaving the old tail in place.
        Write(L"candidate.bin", one.mBytes);
        EXPECT_EQ(one.mEqual, (bool) FileSystem::IsResourceFile(one.mResource, PathOf(L"candidate.bin").c_str()))
            << one.mBytes.size();
    }
    EXPECT_FALSE(FileSystem::IsResourceFile(L"FIXTUREDATA", PathOf(L"missing.bin").c_str()));
}

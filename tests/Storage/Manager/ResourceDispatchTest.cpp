// Mounting and the dispatch rule: the default archive, logic-name prefixes,
// root archives, newest first, writes that skip a refusing archive, deletes
// from the newest holder only, and the mount and check operations.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataArchive.h"

#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>

using StorageTest::ResourceManagerFixture;

namespace
{

class ResourceDispatchTest : public ResourceManagerFixture
{
};

}

TEST_F(ResourceDispatchTest, WithNothingMountedTheCurrentFolderServes)
{
    Put(L"a.txt", "loose");
    // The file was put as a.txt, so the name is matched without regard to case.
    EXPECT_EQ("loose", Load(L"A.TXT"));
    EXPECT_TRUE(mManager->SaveResourceData(L"sub\\b.txt", "bee", 3, nullptr));
    EXPECT_EQ("bee", Get(L"sub\\b.txt"));
    // The current folder serves as a fallback and is not counted as a mounted archive.
    EXPECT_EQ(0u, mManager->GetArchiveNumber());
}

TEST_F(ResourceDispatchTest, LogicNamesPrefixAndBareNamesGoToRootArchives)
{
    Put(L"shell\\ui\\x.png", "shell x");
    Put(L"game\\ui\\x.png", "game x");
    Put(L"root\\readme.txt", "readme");
    // This copy is a decoy: its archive is mounted last, so a search that ignored logic names
    // would meet it before the one in root.
    Put(L"game\\readme.txt", "not this one");
    Mount(L"root", L".");
    Mount(L"shell", L"VKShell");
    Mount(L"game", L"vkgamemain");
    // Case and the kind of slash don't matter in a prefix. The bare ui\x.png is missing although
    // two archives hold it, because neither is mounted at the root, and vkshellx shows that a
    // prefix must match a whole path part.
    const struct
    {
        const wchar_t* mName;
        const char* mLoaded;
    } cases[] = {
        { L"vkshell\\ui\\x.png", "shell x" },
        { L"VKGameMain/UI/X.PNG", "game x" },
        { L"readme.txt", "readme" },
        { L"ui\\x.png", "<missing>" },
        { L"vkshellx\\ui\\x.png", "<missing>" },
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.mLoaded, Load(each.mName)) << each.mName;
    // With the root search off, a bare name that was found a moment ago is missing while its
    // archive stays mounted.
    mManager->SetSearchRootArchives(0);
    EXPECT_EQ("<missing>", Load(L"readme.txt"));
}

TEST_F(ResourceDispatchTest, TheNewerOfTwoArchivesWithOneLogicNameComesFirst)
{
    Put(L"old\\a.txt", "old a");
    Put(L"old\\b.txt", "old b");
    Put(L"new\\a.txt", "new a");
    Mount(L"old", L"data");
    Mount(L"new", L"data");
    EXPECT_EQ("new a", Load(L"data\\a.txt"));
    // The new archive has no b.txt, so the read falls through to the older one.
    EXPECT_EQ("old b", Load(L"data\\b.txt"));
    // A delete removes the resource from the newest archive that holds it only.
    EXPECT_TRUE(mManager->DeleteResource(L"data\\a.txt"));
    // A successful delete does not mean the name is gone: the older copy, hidden until now, is
    // read next.
    EXPECT_EQ("old a", Load(L"data\\a.txt"));
    EXPECT_FALSE(Exists(L"new\\a.txt"));
    // A write goes to the newest archive that accepts it.
    EXPECT_TRUE(mManager->SaveResourceData(L"data\\c.txt", "see", 3, nullptr));
    EXPECT_EQ("see", Get(L"new\\c.txt"));
    // Indexes run in mount order, so 0 is the old archive. FindArchive returns that one too, the
    // reverse of the order in which reads search.
    EXPECT_EQ(mManager->GetArchive(0), mManager->FindArchive(L"DATA"));
}

TEST_F(ResourceDispatchTest, AWriteSkipsAnArchiveThatRefusesIt)
{
    Mount(L"writable", L"data");
    // This archive is mounted last, so a write is offered to it first; it takes none, and the
    // folder behind it gets the file.
    ASSERT_TRUE(mManager->OpenPEResArchive(L".exe", L"data", nullptr));
    EXPECT_TRUE(mManager->SaveResourceData(L"data\\w.txt", "written", 7, nullptr));
    EXPECT_EQ("written", Get(L"writable\\w.txt"));
    // Reads still see the newer archive first.
    EXPECT_EQ("0123456789", Load(L"data\\streamdata"));
}

TEST_F(ResourceDispatchTest, MountingLogsEachOutcome)
{
    ::CreateDirectoryW(PathOf(L"shell").c_str(), nullptr);
    // The capture starts before the first mount so that it holds the line of each outcome.
    DebugOutputCapture capture;
    EXPECT_TRUE(mManager->OpenFileArchive(L"shell", L"vkshell"));
    EXPECT_FALSE(mManager->OpenFileArchive(L"absent", L"x"));
    EXPECT_TRUE(mManager->CreatePackArchive(L"new.qlp", L"pk"));
    EXPECT_FALSE(mManager->OpenPackArchive(L"absent.qlp", L"VKShell", 0, 0));
    // Hash archives can be neither created nor opened, and PE resource archives not created, yet
    // each attempt still logs a failure line.
    EXPECT_FALSE(mManager->CreateHashArchive(L"h", L"hash"));
    EXPECT_FALSE(mManager->OpenHashArchive(L"h", L"hash"));
    EXPECT_FALSE(mManager->CreatePEResArchive(L"p", L"pe"));
    EXPECT_TRUE(mManager->CreateMemArchive(L"scratch", L"mem"));
    // These five bytes are no valid memory archive, so the open fails on its content.
    EXPECT_FALSE(mManager->OpenMemArchive(L"image", L"img", "short", 5));
    // The lines are compared whole, with the names in the caller's spelling. The wording is uneven
    // and has to stay so: creating says "memory archive", opening says "Mem archive".
    EXPECT_TRUE(capture.Contains(L"[RM] Open file archive successful : shell => vkshell\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Open file archive failed : absent => x\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Create pack archive successful : new.qlp => pk\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Open pack archive failed : absent.qlp => VKShell\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Create hash archive failed : h => hash\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Open hash archive failed : h => hash\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Create PERes archive failed : p => pe\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Create memory archive successful : scratch => mem\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] Open Mem archive failed : image => img\r\n"));
    // The three are vkshell, pk and mem; a failed mount leaves nothing behind.
    EXPECT_EQ(3u, mManager->GetArchiveNumber());
}

TEST_F(ResourceDispatchTest, ArchivesAreRemovedByNameIndexOrAll)
{
    Mount(L"one", L"one");
    ASSERT_TRUE(mManager->OpenPEResArchive(L".exe", L"exe", nullptr));
    Mount(L"two", L"two");
    // Removal goes by the name the archive was opened with, in any case, and not by its logic name
    // exe. The second call fails because the archive is already gone.
    EXPECT_TRUE(mManager->RemoveArchive(L".EXE"));
    EXPECT_FALSE(mManager->RemoveArchive(L".exe"));
    ASSERT_EQ(2u, mManager->GetArchiveNumber());
    // Removing the middle archive closes the gap: two moves from index 2 to 1, and index 2 gives
    // null.
    EXPECT_EQ(std::wstring(L"two"), mManager->GetArchive(1)->GetLogicName());
    EXPECT_EQ(nullptr, mManager->GetArchive(2));
    EXPECT_TRUE(mManager->RemoveArchiveByIndex(0));
    // After index 0 is removed, two sits at 0, so index 1 is out of range and refused.
    EXPECT_FALSE(mManager->RemoveArchiveByIndex(1));
    EXPECT_TRUE(mManager->RemoveAllArchives());
    EXPECT_EQ(0u, mManager->GetArchiveNumber());
}

TEST_F(ResourceDispatchTest, ResourceNumberCountsEveryArchiveButFolders)
{
    Put(L"loose\\a.txt", "a");
    Mount(L"loose", L"loose");
    ASSERT_TRUE(mManager->CreateMemArchive(L"scratch", L"mem"));
    ASSERT_TRUE(mManager->SaveResourceData(L"mem\\one", "1", 1, nullptr));
    ASSERT_TRUE(mManager->SaveResourceData(L"mem\\two", "2", 1, nullptr));
    // The two resources in mem make the count; a.txt in the mounted folder is left out.
    EXPECT_EQ(2u, mManager->GetResourceNumber());
}

TEST_F(ResourceDispatchTest, ACheckTellsWhetherAnArchiveAddsOnlyNewResources)
{
    Put(L"mounted\\a.txt", "a");
    Put(L"fresh\\b.txt", "b");
    Put(L"clash\\a.txt", "a again");
    Mount(L"mounted", L".");
    EXPECT_TRUE(mManager->CheckFileArchive(PathOf(L"fresh").c_str(), L"."));
    // The clash is by name alone: a.txt is already mounted at the root, and its different content
    // doesn't help.
    EXPECT_FALSE(mManager->CheckFileArchive(PathOf(L"clash").c_str(), L"."));
    EXPECT_FALSE(mManager->CheckFileArchive(PathOf(L"absent").c_str(), L"."));
    EXPECT_FALSE(mManager->CheckHashArchive(L"h", L"h"));
    EXPECT_TRUE(mManager->CheckMemArchive(L"m", L"m"));
    // A check mounts nothing, even when it passes, so only the first folder is counted.
    EXPECT_EQ(1u, mManager->GetArchiveNumber());
}

TEST_F(ResourceDispatchTest, ALongNameBehindAMountedPrefixFailsTheLengthAssertion)
{
    Mount(L"shell", L"vkshell");
    // The prefix with its separator is 8 characters, so the path has 1108 and exceeds the limit of
    // 1024.
    const std::wstring path = L"vkshell\\" + std::wstring(1100, L'a');
    DebugOutputCapture capture;
    // The failed assertion is logged and the copy returns false, so the caller goes on running.
    EXPECT_FALSE(mManager->CopyResource(path.c_str(), L"vkshell\\b.txt", nullptr, nullptr));
    EXPECT_TRUE(capture.ContainsPart(L"Assert Failed : fulllength < 1024"));
}

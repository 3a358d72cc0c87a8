// The asynchronous I/O manager: checks against checksums with and without the
// name, positioned two-part writes, failed writes, completing the writes of
// one file, the writes still queued at destruction, and the worker's quick
// passes while jobs keep coming.
#include "Source/Storage/AsyncIO/AsyncIOManager.h"

#include "Source/Common/Files/File.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"
#include "Source/Storage/Archives/MemStream.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include "tests/Storage/Support/PackBytes.h"
#include "tests/Storage/Support/StorageTestSupport.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

using Tessik::AsyncIOManager;
using Tessik::File;
using Tessik::IResourceManager;
using Tessik::MD5;
using Tessik::MD5Code;
using Tessik::MemStream;
using Tessik::Memory;

namespace
{

// Returns a new shared block with the text but without its terminating null. The tests pass it on
// to AsyncWriteResource and do not release it themselves.
void* SharedBlock(const char* text)
{
    void* block = Memory::CreateBuffer((_dword) strlen(text));
    memcpy(block, text, strlen(text));
    return block;
}

class AsyncIOManagerTest : public StorageTest::StorageFixtureBase, public ::testing::Test
{
protected:
    // A file of eight dots, open for writing.
    void OpenTarget(File& file, const wchar_t* name, _dword access = GENERIC_WRITE)
    {
        // The file has to exist first, because OPEN_EXISTING does not create it. The dots show
        // which bytes a write left alone.
        StorageTest::WriteBytes(PathOf(name), StorageTest::Bytes(8, '.'));
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(file.Open(PathOf(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    }

    std::string Contents(const wchar_t* name)
    {
        const StorageTest::Bytes bytes = StorageTest::ReadBytes(PathOf(name));
        return std::string(bytes.begin(), bytes.end());
    }
};

}

TEST_F(AsyncIOManagerTest, AQueuedCheckReportsAMatchAndAMismatchWithItsErrorLine)
{
    static const char kData[] = "resource bytes";
    MD5Code right;
    // The size less one leaves the terminating null out of the digest; the stream below is given
    // the same length.
    MD5::Compute(kData, sizeof(kData) - 1, right);
    MD5Code wrong = right;
    // Flipping one bit is enough to make a sum that cannot match.
    wrong.mA ^= 1;
    MemStream stream(nullptr, nullptr, L"Data\\A.txt", (void*) kData, sizeof(kData) - 1, _false);

    // Declared before the manager, and so destroyed after it: the capture is in place for as long
    // as the worker can write a line.
    DebugOutputCapture capture;
    AsyncIOManager manager;
    volatile _dword matched = IResourceManager::_ASYNC_PENDING;
    // Each job needs a flag of its own, since a flag holds only one result.
    volatile _dword mismatched = IResourceManager::_ASYNC_PENDING;
    manager.AsyncCheckResource(&right, &stream, &matched, _false);
    manager.AsyncCheckResource(&wrong, &stream, &mismatched, _false);

    EXPECT_EQ((_dword) IResourceManager::_ASYNC_DONE_TRUE, StorageTest::WaitForFlag(matched));
    EXPECT_EQ((_dword) IResourceManager::_ASYNC_DONE_FALSE, StorageTest::WaitForFlag(mismatched));
    // Only the mismatch writes this line, and it shows the stream's name in lower case, not as the
    // stream was given it.
    EXPECT_TRUE(capture.Contains(L"[RM] Check Resource Failed At Checksum : data\\a.txt\r\n"));
}

TEST_F(AsyncIOManagerTest, TheNamedDigestCoversTheLowercasedNameAndTheUnpackedBytes)
{
    static const char kData[] = "abc";
    MemStream stream(nullptr, nullptr, L"Pack\\X.DAT", (void*) kData, 3, _false);
    MD5Code plain, named;
    MD5::Compute(kData, 3, plain);
    MD5::ComputeNamed(L"pack\\x.dat", kData, 3, named);
    // If both digests were equal, the four checks below could not tell which of them was used.
    ASSERT_NE(plain, named);

    // The last argument decides whether the name goes into the digest. Each digest gives 1 in its
    // own mode and 2 in the other, so neither mode accepts the other's sum. CheckResource is
    // static and works without a manager or a flag.
    EXPECT_EQ(1u, AsyncIOManager::CheckResource(nullptr, &stream, &named, _true));
    EXPECT_EQ(2u, AsyncIOManager::CheckResource(nullptr, &stream, &plain, _true));
    EXPECT_EQ(1u, AsyncIOManager::CheckResource(nullptr, &stream, &plain, _false));
    EXPECT_EQ(2u, AsyncIOManager::CheckResource(nullptr, &stream, &named, _false));
}

TEST_F(AsyncIOManagerTest, AnUnreadableStreamFailsTheCheck)
{
    // A memory stream without data cannot be read with unpacking.
    MemStream stream(nullptr, nullptr, L"empty", nullptr, 4, _false);
    MD5Code any;
    volatile _dword flag = 0;
    // The stream claims four bytes but has no data. The result is 2 both as return value and in
    // the flag, the same as for a mismatch, so a caller cannot tell the two apart.
    EXPECT_EQ(2u, AsyncIOManager::CheckResource(&flag, &stream, &any, _true));
    EXPECT_EQ(2u, flag);
}

TEST_F(AsyncIOManagerTest, TwoPartsLandBackToBackAndOnePartAlone)
{
    File file;
    OpenTarget(file, L"target.bin");
    volatile _dword both = 0;
    {
        AsyncIOManager manager;
        // The offset belongs to the first part and the second follows directly: "AB" fills bytes 1
        // and 2, "CD" bytes 3 and 4. The single "Z" goes to byte 6, which gives ".ABCD.Z.".
        manager.AsyncWriteResource(&file, &both, 1, SharedBlock("AB"), 2, SharedBlock("CD"), 2, nullptr);
        manager.AsyncWriteResource(&file, nullptr, 6, SharedBlock("Z"), 1, nullptr, 0, nullptr);
        // Covers the first job only. The second has no flag and is certain to be done only when
        // the manager is destroyed at the end of this block, which is why the file is closed after
        // it.
        EXPECT_EQ(1u, StorageTest::WaitForFlag(both));
    }
    file.Close();
    EXPECT_EQ(".ABCD.Z.", Contents(L"target.bin"));
}

TEST_F(AsyncIOManagerTest, AFailedWriteSetsTheFlagToTwo)
{
    File file;
    // Opened for reading only, so the write that the worker attempts must fail.
    OpenTarget(file, L"readonly.bin", GENERIC_READ);
    volatile _dword flag = 0;
    AsyncIOManager manager;
    manager.AsyncWriteResource(&file, &flag, 0, SharedBlock("XY"), 2, nullptr, 0, nullptr);
    EXPECT_EQ((_dword) IResourceManager::_ASYNC_DONE_FALSE, StorageTest::WaitForFlag(flag));
}

TEST_F(AsyncIOManagerTest, DestroyingTheManagerPerformsTheQueuedWrites)
{
    File file;
    OpenTarget(file, L"late.bin");
    // One for each job queued below; the manager takes one off as each write finishes.
    volatile long pending = 3;
    volatile _dword flags[3] = { 0, 0, 0 };
    {
        // The manager is destroyed right after the last job is queued, with no wait in between.
        // File, counter and flags are declared outside the block because the remaining jobs still
        // use them during destruction.
        AsyncIOManager manager;
        for (int i = 0; i < 3; i++)
            manager.AsyncWriteResource(&file, &flags[i], (_dword) i, SharedBlock("W"), 1, nullptr, 0, &pending);
    }
    EXPECT_EQ(0, pending);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(1u, flags[i]);
    file.Close();
    EXPECT_EQ("WWW.....", Contents(L"late.bin"));
}

TEST_F(AsyncIOManagerTest, CompletingTheWritesOfOneFileLeavesNothingOfItQueued)
{
    File first, second;
    OpenTarget(first, L"first.bin");
    OpenTarget(second, L"second.bin");
    volatile long pendingFirst = 0;
    AsyncIOManager manager;
    for (_dword i = 0; i < 8; i++)
    {
        ::InterlockedIncrement(&pendingFirst);
        // The count is raised before the job is queued, because the worker may finish the write
        // and lower the count before this call returns.
        manager.AsyncWriteResource(&first, nullptr, i, SharedBlock("1"), 1, nullptr, 0, &pendingFirst);
        // Alternating the two files means that CompleteWrites has to pick the jobs of one file out
        // of a mixed queue.
        manager.AsyncWriteResource(&second, nullptr, i, SharedBlock("2"), 1, nullptr, 0, nullptr);
    }
    manager.CompleteWrites(&first);
    // Read without any waiting: when CompleteWrites returns, the count must already be down.
    EXPECT_EQ(0, pendingFirst);
    // The file may be closed while the manager lives because no queued job refers to it any more.
    // The second file may still have jobs; it is declared before the manager, so it stays open
    // until the manager's destructor has finished them.
    first.Close();
    EXPECT_EQ("11111111", Contents(L"first.bin"));
}

// After a job the worker passes every millisecond, so the next job needs no
// wake-up call; once the engine clock has moved past the quick time without a
// job it sleeps its regular interval and a new job wakes it. Every job of
// both paces completes.
TEST_F(AsyncIOManagerTest, JobsCompleteWhileTheWorkerPassesQuicklyAndAfterItSlowsDown)
{
    static const char kData[] = "paced bytes";
    MD5Code right;
    MD5::Compute(kData, sizeof(kData) - 1, right);
    MemStream stream(nullptr, nullptr, L"paced", (void*) kData, sizeof(kData) - 1, _false);
    AsyncIOManager manager;
    volatile _dword flags[3] = { 0, 0, 0 };

    manager.AsyncCheckResource(&right, &stream, &flags[0], _false);
    ASSERT_EQ(1u, StorageTest::WaitForFlag(flags[0]));
    // The flag is set inside the pass; the pace follows at its end.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return manager.IsWorkerQuick(); }));
    // Queued while the worker is known to be quick, which is the first of the two paces.
    manager.AsyncCheckResource(&right, &stream, &flags[1], _false);
    EXPECT_EQ(1u, StorageTest::WaitForFlag(flags[1]));

    // Moves the engine clock instead of waiting, so the quick time runs out at once.
    Tessik::Clock::AdvanceTestClock(AsyncIOManager::_QUICK_PASSES_MS);
    // An assertion, because the third job tests the wake-up only if the worker has really slowed
    // down.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !manager.IsWorkerQuick(); }));
    manager.AsyncCheckResource(&right, &stream, &flags[2], _false);
    EXPECT_EQ(1u, StorageTest::WaitForFlag(flags[2]));
    // The third job has to bring the quick pace back.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return manager.IsWorkerQuick(); }));
}

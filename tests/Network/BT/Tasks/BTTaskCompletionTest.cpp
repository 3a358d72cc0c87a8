// Completion of finished downloads against real storage: every file is
// checked on the I/O thread before it reaches the pack, a file that fails
// restarts while somebody holds it and is freed when nobody does, a file
// without a checksum is never stored, a store that fails is not reported as
// done, a store without disk space waits for room, and only a peer shown to
// have sent a bad file is black-listed.
#include "tests/Network/BT/Support/RecordingTaskHost.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/DiskSpace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Tasks/BTSpaceWait.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IDataStream.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <string.h>

#include <windows.h>

using namespace Tessik;

namespace
{

const wchar_t* const _NAME = L"vkgamemain\\data\\file.bin";

enum class Checksum
{
    Right,
    Wrong,
    None,
};

MD5Code ChecksumOf(Checksum kind, const wchar_t* name, const std::string& body)
{
    MD5Code code;
    if (kind == Checksum::Right)
        MD5::ComputeNamed(name, body.data(), (_dword) body.size(), code);
    if (kind == Checksum::Wrong)
        code.mA = 0x1234;
    return code;
}

// The address of the recording host's link of connection.
Address PeerOfLink(_dword connection)
{
    return { 0x7F000001, Address::_TYPE_UDP, (_word) (40000 + connection) };
}

class BTCompletionTest : public ::testing::Test
{
protected:
    BTCompletionTest() : mResources(CreateResourceManager())
    {
        mHost.mResources = mResources;
        const std::wstring pack = std::wstring((const wchar_t*) mScratch.Path()) + L"\\vkgamemain.qlp";
        EXPECT_TRUE(mResources->CreatePackArchive(pack.c_str(), L"vkgamemain"));
    }
    ~BTCompletionTest() override { mResources->DeleteSingleton(1); }

    // A download whose bytes are all in its stream, as the last piece leaves
    // it; refs references held.
    BTTask& Received(const std::string& body, Checksum kind, _dword refs = 1, const wchar_t* name = _NAME)
    {
        const MD5Code hash = ChecksumOf(kind, name, body);
        BTTask* task = mManager.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product", name,
                                           (_dword) body.size(), &hash);
        mManager.StartTask(*task);
        task->mDataStream = mResources->CreateMemoryStream(task->mRealName, task->mSize, &task->mHash);
        if (!body.empty())
            task->mDataStream->WriteAt(body.data(), (_dword) body.size(), 0);
        task->mReceived = task->mSize;
        task->mRefCount = refs;
        const Address peer = { 0x7F000001, Address::_TYPE_UDP, 40001 };
        task->AddContributor(peer);
        return *task;
    }

    // Polls completions the way every update does until none is left.
    bool Complete()
    {
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < TestSupport::_GENEROUS_WAIT)
        {
            mManager.ProcessCompletions();
            if (mManager.GetCompletionNumber() == 0)
                return true;
            ::Sleep(1);
        }
        return false;
    }

    bool IsStored(const wchar_t* name, const std::string& body)
    {
        ByteBuffer buffer;
        if (!mResources->LoadResource(name, buffer, _true))
            return false;
        return std::string((const char*) buffer.GetData(), buffer.GetSize()) == body;
    }

    bool TrackerAskedAgain(_dword id)
    {
        for (const auto& request : mHost.mTrackerRequests)
            if (request.first == id && request.second == 4)
                return true;
        return false;
    }

    // Downloads of names, each of body bytes with the data of the links of
    // senders in it and refs references held, that failed their check
    // together.
    std::vector<BTTask*> FailTogether(const std::vector<const wchar_t*>& names, const std::vector<_dword>& senders,
                                      size_t body, _dword refs)
    {
        std::vector<BTTask*> tasks;
        for (const wchar_t* name : names)
        {
            BTTask& task = Received(std::string(body, 'm'), Checksum::Wrong, refs, name);
            task.mContributors.Clear();
            for (_dword sender : senders)
                task.AddContributor(PeerOfLink(sender));
            mManager.CompleteDownload(task);
            tasks.push_back(&task);
        }
        EXPECT_TRUE(Complete());
        return tasks;
    }

    // task is announced again by the links 1 and 2, in that order.
    void AnnounceByLinks1And2(BTTask& task)
    {
        for (_dword connection : { 1u, 2u })
        {
            if (mHost.mLinks.count(connection) == 0)
                mHost.AddLink(connection);
            task.AddSharer(connection, _false, _true);
        }
    }

    // task, fetched again from the link of source alone, fails its check
    // once more: the first peer black-listed is source's.
    void FailAgainFromAlone(BTTask& task, _dword source)
    {
        task.mReceived = task.mSize;
        task.mContributors.Clear();
        task.AddContributor(PeerOfLink(source));
        mManager.CompleteDownload(task);
        ASSERT_TRUE(Complete());
        ASSERT_EQ(1u, mHost.mBlackListed.size());
        EXPECT_EQ(PeerOfLink(source).mPort, mHost.mBlackListed[0].mPort);
    }

    // A file that failed with the senders of links 1 and 2, link 2 having
    // sent part of an earlier failed file too: restarted, held by a second
    // owner, and announced by both links.
    BTTask& RestartWithTwoSuspects()
    {
        FailTogether({ L"vkgamemain\\earlier.bin" }, { 2, 3 }, 2000, 1);
        BTTask& task = *FailTogether({ _NAME }, { 1, 2 }, 0x50000, 3)[0];
        EXPECT_EQ(1u, task.mBadFile);
        EXPECT_TRUE(mHost.mBlackListed.empty());
        EXPECT_EQ(2u, mManager.GetBadDataCount(PeerOfLink(2)));
        AnnounceByLinks1And2(task);
        return task;
    }

    // Chunk requests of task sent to connection.
    size_t RequestsOf(const BTTask& task, _dword connection) const
    {
        size_t count = 0;
        for (const auto& request : mHost.mChunkRequests)
            count += request.mConnection == connection && request.mTask == task.mID;
        return count;
    }

    TestSupport::ScratchFolder mScratch;
    IResourceManager* mResources;
    BTTest::RecordingTaskHost mHost;
    BTTaskManager mManager{ mHost };
};

// What becomes of a finished file, by its checksum and by who still holds
// it while it is checked.
TEST_F(BTCompletionTest, AFileIsStoredOnlyWhenItPassesItsCheck)
{
    struct Case
    {
        const char* mWhat;
        std::string mBody;
        Checksum mChecksum;
        bool mReleasedWhileChecked;
        bool mStored, mRestarted, mFreed;
    };
    const Case cases[] = {
        { "right checksum", std::string(5000, 'a'), Checksum::Right, false, true, false, false },
        { "right checksum, released while checked", std::string(5000, 'b'), Checksum::Right, true, true, false,
          true },
        { "wrong checksum, still held", std::string(5000, 'c'), Checksum::Wrong, false, false, true, false },
        { "wrong checksum, released while checked", std::string(5000, 'd'), Checksum::Wrong, true, false, false,
          true },
        { "no checksum at all", std::string(5000, 'e'), Checksum::None, false, false, false, false },
        { "empty file", std::string(), Checksum::Right, false, true, false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::wstring name = L"vkgamemain\\data\\" + std::wstring(c.mWhat, c.mWhat + strlen(c.mWhat)) + L".bin";
        mHost.mStored.clear();
        BTTask& task = Received(c.mBody, c.mChecksum, 1, name.c_str());
        const _dword id = task.mID;
        mManager.CompleteDownload(task);
        if (c.mReleasedWhileChecked)
        {
            EXPECT_TRUE(mManager.ReleaseTask(id));
        }
        ASSERT_TRUE(Complete());
        EXPECT_EQ(c.mStored, IsStored(name.c_str(), c.mBody));
        EXPECT_EQ(c.mStored ? 1u : 0u, (_dword) mHost.mStored.size());
        EXPECT_EQ(c.mRestarted, TrackerAskedAgain(id));
        BTTask* left = mManager.GetTask(id);
        ASSERT_EQ(c.mFreed, left == nullptr);
        if (left == nullptr)
            continue;
        EXPECT_EQ(1u, left->mRefCount);
        EXPECT_EQ(c.mStored, left->Progress() == 1.0f);
        EXPECT_EQ(c.mRestarted, left->mBadFile == 1);
        if (c.mRestarted)
        {
            EXPECT_EQ(0u, left->mReceived);
        }
    }
}

// Once its file is stored a task keeps only what its owner reads: its
// stream, its chunk list (but for the one done chunk) and the links that
// held it or were asked for it are freed, so that tens of thousands of
// stored files keep nothing of their transfer.
TEST_F(BTCompletionTest, AStoredFileKeepsNothingOfItsTransfer)
{
    const std::string body(0x50000, 's');
    BTTask& task = Received(body, Checksum::Right);
    const _dword now = Clock::GetTickCount();
    _dword offset = 0;
    for (_dword connection : { 1u, 2u })
    {
        mHost.AddLink(connection);
        task.AddSharer(connection, _false, _false);
    }
    ASSERT_EQ(0x40000u, task.ReserveChunk(1, 0, now, offset));
    ASSERT_EQ(0x10000u, task.ReserveChunk(2, 1, now, offset));
    mManager.CompleteDownload(task);
    ASSERT_TRUE(Complete());
    ASSERT_TRUE(IsStored(_NAME, body));

    EXPECT_EQ(1.0f, task.Progress());
    EXPECT_EQ(_null, task.mDataStream);
    ASSERT_EQ(1u, task.mChunks.Number());
    EXPECT_TRUE(task.mChunks[0].IsReceived());
    EXPECT_EQ(1u, task.mChunks.AllocatedSize());
    EXPECT_EQ(0u, task.mChunks[0].mRequesters.AllocatedSize());
    EXPECT_EQ(0u, task.mSharers.AllocatedSize());
    EXPECT_EQ(0u, task.mRequestedPeers.AllocatedSize());
}

// Without a pack to write into every store fails at once: the file is not
// reported, its progress stays below 1.0, and after the second failed store
// it is downloaded again; the shutdown flush does not hang on it.
TEST_F(BTCompletionTest, AFailedStoreIsNotReportedAsDone)
{
    const std::string body(3000, 'x');
    const wchar_t* name = L"elsewhere\\file.bin";
    BTTask& task = Received(body, Checksum::Right, 1, name);
    mManager.CompleteDownload(task);
    mManager.FlushCompletions();
    EXPECT_TRUE(mHost.mStored.empty());
    EXPECT_LT(task.Progress(), 1.0f);
    EXPECT_NE((_dword) BTTask::_TYPE_DONE, task.mType);
    EXPECT_TRUE(TrackerAskedAgain(task.mID));
    EXPECT_EQ(1u, task.mRefCount);
    EXPECT_EQ(0u, mManager.GetCompletionNumber());
}

// With a target folder the file is stored as the folder, a backslash and
// its stored name, exactly as the name is (a character that a log line would
// show as "?" stays in the path).
TEST_F(BTCompletionTest, ATargetFolderIsWhereTheFileIsStored)
{
    const std::string body(1500, 't');
    BTTask& task = Received(body, Checksum::Right, 1, L"file\x2028.bin");
    task.mTargetFolder = L"vkgamemain\\out";
    mManager.CompleteDownload(task);
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(IsStored(L"vkgamemain\\out\\file\x2028.bin", body));
    EXPECT_FALSE(IsStored(L"vkgamemain\\out\\file?.bin", body));
    EXPECT_FALSE(IsStored(L"file\x2028.bin", body));
    EXPECT_EQ(1.0f, task.Progress());
}

// Only the one sender of a failed file is black-listed: a file from several
// senders that fails makes each a suspect, a file that passes clears its
// senders.
TEST_F(BTCompletionTest, OnlyTheOneSenderOfAFailedFileIsBlackListed)
{
    struct Step
    {
        const char* mName;
        std::vector<_dword> mSenders;  // links whose data went into the file
        Checksum mChecksum;
        _dword mSuspicionOf1, mSuspicionOf2;
        std::vector<_dword> mBlackListed;  // links black-listed so far
    };
    const Step steps[] = {
        { "vkgamemain\\both1.bin", { 1, 2 }, Checksum::Wrong, 1, 1, {} },
        { "vkgamemain\\both2.bin", { 1, 2 }, Checksum::Wrong, 2, 2, {} },
        { "vkgamemain\\good1.bin", { 1 }, Checksum::Right, 0, 2, {} },
        { "vkgamemain\\both3.bin", { 1, 2 }, Checksum::Wrong, 1, 3, {} },
        { "vkgamemain\\good12.bin", { 1, 2 }, Checksum::Right, 0, 0, {} },
        { "vkgamemain\\bad2.bin", { 2 }, Checksum::Wrong, 0, 0, { 2 } },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mName);
        const std::wstring name(step.mName, step.mName + strlen(step.mName));
        BTTask& task = Received(std::string(2000, 'f'), step.mChecksum, 1, name.c_str());
        task.mContributors.Clear();
        for (_dword sender : step.mSenders)
            task.AddContributor(PeerOfLink(sender));
        mManager.CompleteDownload(task);
        ASSERT_TRUE(Complete());
        EXPECT_EQ(step.mSuspicionOf1, mManager.GetBadDataCount(PeerOfLink(1)));
        EXPECT_EQ(step.mSuspicionOf2, mManager.GetBadDataCount(PeerOfLink(2)));
        ASSERT_EQ(step.mBlackListed.size(), mHost.mBlackListed.size());
        for (size_t i = 0; i < step.mBlackListed.size(); i++)
            EXPECT_EQ(PeerOfLink(step.mBlackListed[i]).mPort, mHost.mBlackListed[i].mPort);
    }
}

// A file that failed with two senders is fetched again from one link at a
// time, the more suspect first; when that one is black-listed and gone, the
// other takes over.
TEST_F(BTCompletionTest, AFailedFileIsFetchedAgainFromOneLinkAtATimeTheMostSuspectFirst)
{
    BTTask& task = RestartWithTwoSuspects();
    mManager.RequestChunks(1);
    EXPECT_EQ(0u, RequestsOf(task, 1));
    mManager.RequestChunks(2);
    EXPECT_EQ(1u, RequestsOf(task, 2));
    EXPECT_EQ(2u, task.mSource);
    // Link 2 is the source: link 1 waits even with chunks free.
    mHost.mLinks[2]->ForgetRequests();
    mManager.RequestChunks(1);
    EXPECT_EQ(0u, RequestsOf(task, 1));

    // Link 2's file fails on its own: its peer is black-listed and its link
    // goes; link 1 is asked next.
    ASSERT_NO_FATAL_FAILURE(FailAgainFromAlone(task, 2));
    mManager.OnPeerLost(2);
    task.AddSharer(1, _false, _true);
    mManager.RequestChunks(1);
    EXPECT_LT(0u, RequestsOf(task, 1));
    EXPECT_EQ(1u, task.mSource);
}

// Files that failed together with the same two senders are fetched again
// from each sender in turn, the first to ask taking the first file: each next
// check then names one sender alone, and the one whose file fails again is
// black-listed. Were they all fetched from the first sender, an honest one
// would clear itself with every file and a corrupting one never be found.
TEST_F(BTCompletionTest, FilesFailedTogetherAreFetchedAgainFromTheirEquallySuspectSendersInTurn)
{
    const std::vector<BTTask*> tasks =
        FailTogether({ L"vkgamemain\\a.bin", L"vkgamemain\\b.bin", L"vkgamemain\\c.bin" }, { 1, 2 }, 2000, 2);
    ASSERT_EQ(3u, mManager.GetBadDataCount(PeerOfLink(1)));
    ASSERT_EQ(3u, mManager.GetBadDataCount(PeerOfLink(2)));
    for (BTTask* task : tasks)
        AnnounceByLinks1And2(*task);
    const struct
    {
        _dword mAsking;
        std::vector<_dword> mSources;  // of a, b and c after it asked
    } steps[] = {
        { 1, { 1, 0, 0 } },
        { 2, { 1, 2, 0 } },
        { 1, { 1, 2, 1 } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.mAsking);
        mManager.RequestChunks(step.mAsking);
        for (size_t i = 0; i < tasks.size(); i++)
        {
            EXPECT_EQ(step.mSources[i], tasks[i]->mSource) << i;
            EXPECT_EQ(step.mSources[i] != 0 ? 1u : 0u, RequestsOf(*tasks[i], tasks[i]->mSource)) << i;
        }
    }

    FailAgainFromAlone(*tasks[1], 2);
}

// Only equally suspect senders share the files out: a sender more suspect
// than the others takes every failed file it holds, however many it is
// already the source of.
TEST_F(BTCompletionTest, AMoreSuspectSenderTakesEveryFailedFileItHolds)
{
    BTTask& first = RestartWithTwoSuspects();
    BTTask& second = *FailTogether({ L"vkgamemain\\second.bin" }, { 1, 2 }, 2000, 2)[0];
    AnnounceByLinks1And2(second);
    ASSERT_LT(mManager.GetBadDataCount(PeerOfLink(1)), mManager.GetBadDataCount(PeerOfLink(2)));
    mManager.RequestChunks(2);
    ASSERT_EQ(2u, first.mSource);
    mHost.mLinks[2]->mRequestedBytes = 0;
    mManager.RequestChunks(1);
    mManager.RequestChunks(2);
    EXPECT_EQ(2u, second.mSource);
    EXPECT_EQ(0u, RequestsOf(second, 1));
}

// A source that lets its chunk time out gives up its place, and the other
// sharer is asked although it is less suspect.
TEST_F(BTCompletionTest, ASilentSourceIsPassedOverAtTheChunkTimeOut)
{
    BTTask& task = RestartWithTwoSuspects();
    mManager.RequestChunks(2);
    ASSERT_EQ(2u, task.mSource);
    mHost.mLinks[2]->ForgetRequests();
    Clock::AdvanceTestClock(BTTask::_CHUNK_TIMEOUT);
    _dword normal = 0, background = 0;
    mManager.OnSecondTick(Clock::GetTickCount(), normal, background);
    EXPECT_EQ(0u, task.mSource);
    mManager.RequestChunks(2);
    EXPECT_EQ(1u, RequestsOf(task, 2));
    mManager.RequestChunks(1);
    EXPECT_EQ(1u, RequestsOf(task, 1));
    EXPECT_EQ(1u, task.mSource);
}

// A restarted file is checked again after it arrives again: each failure
// restarts it, and the same bytes, now right, are stored.
TEST_F(BTCompletionTest, ARestartedFileIsCheckedAgain)
{
    const std::string body(4096, 'r');
    BTTask& task = Received(body, Checksum::Wrong, 1);
    for (int round = 0; round < 2; round++)
    {
        task.mReceived = task.mSize;
        mManager.CompleteDownload(task);
        ASSERT_TRUE(Complete());
        EXPECT_EQ(0u, task.mReceived);
    }
    task.mHash = ChecksumOf(Checksum::Right, _NAME, body);
    task.mReceived = task.mSize;
    mManager.CompleteDownload(task);
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(IsStored(_NAME, body));
    EXPECT_EQ(1.0f, task.Progress());
}

}

namespace
{

// The asynchronous writes fail as a full disk fails them while it lives.
struct FullDisk
{
    FullDisk() { AsyncIOManager::SimulateWriteError(ERROR_DISK_FULL); }
    ~FullDisk() { Freed(); }
    void Freed() { AsyncIOManager::SimulateWriteError(0); }
};

}

// A disk without room: the file keeps its bytes and waits instead of being
// fetched again, the product's other downloads ask for nothing, and the error
// log and the window's flag say why; the tries after each pause fail as long
// as the disk is full, and the first one after room returned stores the file
// and lets the downloads go on.
TEST_F(BTCompletionTest, AStoreWithoutDiskSpaceWaitsWithItsFileAndGoesOnWhenSpaceReturns)
{
    DebugOutputCapture log;
    const std::wstring otherName = L"vkgamemain\\other.bin";
    const MD5Code otherHash = ChecksumOf(Checksum::Right, otherName.c_str(), std::string(0x20000, 'o'));
    BTTask& other = *mManager.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product",
                                         otherName.c_str(), 0x20000, &otherHash);
    mManager.StartTask(other);
    other.ResetChunks();
    mHost.AddLink(5);
    other.AddSharer(5, _false, _true);
    const std::string body(0x30000, 's');
    BTTask& task = Received(body, Checksum::Right, 2);
    FullDisk disk;

    mManager.CompleteDownload(task);
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(log.Contains(L"[BT] No disk space to store vkgamemain\\data\\file.bin, the download of product "
                             L"waits for room\r\n"));
    for (int pause = 0; pause < 2; pause++)
    {
        EXPECT_EQ(1u, mManager.GetSpaceWaitNumber()) << pause;
        EXPECT_TRUE(DiskSpace::IsWaiting());
        EXPECT_TRUE(mHost.mStored.empty());
        EXPECT_NE(nullptr, task.mDataStream) << "the bytes are kept";
        EXPECT_FALSE(TrackerAskedAgain(task.mID)) << "nothing is fetched again";
        mManager.RequestChunks(5);
        EXPECT_EQ(0u, RequestsOf(other, 5)) << "the product's downloads wait";
        // Not before the pause is over; then a try that fails again.
        Clock::AdvanceTestClock(BTSpaceWait::_RETRY_MS - 1);
        mManager.ProcessCompletions();
        EXPECT_EQ(1u, mManager.GetSpaceWaitNumber());
        Clock::AdvanceTestClock(1);
        mManager.ProcessCompletions();
        ASSERT_TRUE(Complete());
    }

    disk.Freed();
    Clock::AdvanceTestClock(BTSpaceWait::_RETRY_MS);
    mManager.ProcessCompletions();
    ASSERT_TRUE(Complete());
    EXPECT_TRUE(IsStored(_NAME, body));
    EXPECT_EQ(1u, mHost.mStored.size());
    EXPECT_EQ(0u, mManager.GetSpaceWaitNumber());
    EXPECT_FALSE(DiskSpace::IsWaiting());
    EXPECT_FALSE(TrackerAskedAgain(task.mID));
    EXPECT_LT(0u, RequestsOf(other, 5)) << "the downloads go on by themselves";
    EXPECT_TRUE(log.Contains(L"[BT] The download of product goes on\r\n"));
}

// The upload manager against a recording session: pieces and their headers,
// the upload budget of a second, local requests first, the limits of what a
// link may queue, requests that cannot be served, and the stream cache.
#include "Source/Network/BT/Uploads/UploadManager.h"

#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/Uploads/IUploadSession.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Tessik;

namespace
{

// Queues requests for chunks of a patterned file and checks which pieces the upload manager hands
// to a recording session. The fixture writes the file into a scratch folder; a test queues work
// through Add, lets ProcessRequests run against mSession, then compares the recorded pieces with
// mContent. The session's mUploaded is shared state: RecordUpload raises it and
// GetUploadedThisSecond reports it back, so a test starts a new second by setting it to 0. The
// file's 327680 bytes leave room for a 0x40000 request at offset 100.
const _dword _FILE_SIZE = 0x50000;

// Holds copies of the header and the data, so a record stays valid after SendPiece returns,
// whatever the sender then does with its memory.
struct SentPiece
{
    _dword mConnection;
    _dword mSize;
    BTFileDataMessage mHeader;
    std::string mData;
};

// Records every piece; links in mClosed are not connected; sends fail once
// mSendLimit pieces went out. The upload manager asks none of the shares'
// questions (the LAN test, the tracker link, the game manifests).
class RecordingSession final : public IUploadSession
{
public:
    // Links count as connected until a test puts them in mClosed, so ids need no registration.
    _bool IsLinkConnected(_dword connection) override { return mClosed.count(connection) == 0; }
    _bool SendPiece(_dword connection, const void* message, _dword size) override
    {
        // The limit is compared with the pieces now in the list, so a limit of 2 accepts two and
        // refuses the third, and clearing mPieces starts the count again.
        if (mPieces.size() >= mSendLimit)
            return _false;
        SentPiece piece = { connection, size, {}, std::string() };
        // The message must hold at least a whole header; what follows it is the data. A 1040-byte
        // message thus leaves 1024 bytes after its 16-byte header.
        memcpy(&piece.mHeader, message, sizeof(piece.mHeader));
        piece.mData.assign(static_cast<const char*>(message) + sizeof(BTFileDataMessage),
                           size - sizeof(BTFileDataMessage));
        mPieces.push_back(piece);
        return _true;
    }
    // Receives data bytes without headers: two full pieces add 2048, not 2080.
    void RecordUpload(_dword, _dword bytes) override { mUploaded += bytes; }
    int GetUploadBudget() override { return mBudget; }
    _dword GetUploadedThisSecond() override { return mUploaded; }
    _byte* GetSendBuffer() override { return mBuffer.data(); }
    _bool VerifiesUploads() override { return mVerify; }
    _bool IsLANLink(_dword) override { return _false; }
    _bool SendToTracker(const void*, _dword) override { return _false; }
    _bool RegisterGameMainManifest(const _char*, const _char*) override { return _false; }

    std::vector<SentPiece> mPieces;
    std::set<_dword> mClosed;
    size_t mSendLimit = (size_t) -1;
    _bool mVerify = _false;
    // With -1 the budget sets no limit, which lets the first test send 0x40000 bytes in one call.
    int mBudget = -1;
    _dword mUploaded = 0;
    std::vector<_byte> mBuffer = std::vector<_byte>(UploadManager::_MAX_READ + 17);
};

class UploadManagerTest : public ::testing::Test
{
protected:
    // The scratch folder must exist before it becomes the current directory, and the requests name
    // their file by a relative path, so both steps come before the first request.
    void SetUp() override
    {
        mScratch.reset(new TestSupport::ScratchFolder());
        mInScratch.reset(new ScopedCurrentDir(mScratch->Path()));
        mResources = CreateResourceManager();
        // The values repeat every 251 bytes, which does not divide 1024, so neighbouring pieces
        // differ: the one at offset 0 starts with 0, the one at 1024 with 7168 % 251 = 140. A
        // piece read one step off therefore fails the comparison.
        for (_dword i = 0; i < _FILE_SIZE; i++)
            mContent.push_back((char) (i * 7 % 251));
        mScratch->WriteFile(L"data.bin", mContent.data(), _FILE_SIZE);
        mManager.reset(new UploadManager());
    }

    // Undoes SetUp in reverse. The manager goes first because it may still hold a stream on a
    // scratch file, and the current directory is left before its folder goes, since Windows does
    // not remove a directory that a process is using as its current one.
    void TearDown() override
    {
        mManager.reset();
        mResources->DeleteSingleton(1);
        mInScratch.reset();
        mScratch.reset();
    }

    // Uses task id 9 throughout, which the header checks expect back. The result says whether the
    // request was queued, not whether it can be served.
    _bool Add(_dword connection, _dword offset, _dword length, _bool lan = _false, const _char* path = L"data.bin")
    {
        return mManager->AddRequest(connection, path, 9, offset, length, lan);
    }

    // The pieces are consecutive from offset, carry the file's bytes and add
    // up to length.
    void ExpectFileBytes(size_t first, size_t count, _dword offset, _dword length)
    {
        _dword position = offset;
        for (size_t i = first; i < first + count; i++)
        {
            const SentPiece& piece = mSession.mPieces[i];
            // A failed ASSERT leaves this helper but not the calling test, which carries on with
            // its own checks.
            ASSERT_EQ(position, piece.mHeader.mOffset) << i;
            ASSERT_EQ(piece.mData.size(), piece.mHeader.mLength) << i;
            ASSERT_EQ(mContent.substr(position, piece.mData.size()), piece.mData) << i;
            position += piece.mHeader.mLength;
        }
        // Catches missing or surplus data at the end: 1500 bytes from offset 100 move position to
        // 1124 and then to 1600.
        EXPECT_EQ(offset + length, position);
    }

    std::unique_ptr<TestSupport::ScratchFolder> mScratch;
    std::unique_ptr<ScopedCurrentDir> mInScratch;
    IResourceManager* mResources = nullptr;
    std::string mContent;
    std::unique_ptr<UploadManager> mManager;
    RecordingSession mSession;
};

}

TEST_F(UploadManagerTest, PiecesOfAtMost1024BytesEachBehindItsHeader)
{
    const struct
    {
        _dword mLength;
        // Message sizes in sending order, with 16 header bytes in each: 1500 splits into 1024 and
        // 476, giving 1040 and 492. The first row needs the parentheses to get 256 elements;
        // braces would make a list of the two numbers.
        std::vector<_dword> mWire;
    } cases[] = {
        { 0x40000, std::vector<_dword>(256, 1040) },
        { 1500, { 1040, 492 } },
        { 1024, { 1040 } },
        { 1, { 17 } },
    };
    for (const auto& c : cases)
    {
        mSession.mPieces.clear();
        ASSERT_TRUE(Add(3, 100, c.mLength));
        mManager->ProcessRequests(mSession);
        ASSERT_EQ(c.mWire.size(), mSession.mPieces.size()) << c.mLength;
        for (size_t i = 0; i < c.mWire.size(); i++)
        {
            const SentPiece& piece = mSession.mPieces[i];
            EXPECT_EQ(c.mWire[i], piece.mSize) << c.mLength << " piece " << i;
            EXPECT_EQ(BTMessage::_CATEGORY, piece.mHeader.mHeader.mCategory);
            EXPECT_EQ(BTMessage::_ID_FILE_DATA_ACK, piece.mHeader.mHeader.mID);
            EXPECT_EQ(9u, piece.mHeader.mTaskID);
            EXPECT_EQ(3u, piece.mConnection);
        }
        ExpectFileBytes(0, c.mWire.size(), 100, c.mLength);
        EXPECT_EQ(0u, mManager->GetQueuedBytes()) << c.mLength;
        EXPECT_EQ(0u, mManager->GetRequestNumber());
    }
}

TEST_F(UploadManagerTest, ASpentBudgetServesNothingUntilTheNextSecond)
{
    mSession.mBudget = 102400;
    ASSERT_TRUE(Add(3, 0, 4096));
    // The second value would turn an unsigned remainder of 102400 - 200000 into a huge allowance,
    // so it checks more than the exact limit does.
    const _dword spent[] = { 102400, 200000 };  // reached, and passed (no wrap below 0)
    for (_dword uploaded : spent)
    {
        mSession.mUploaded = uploaded;
        mManager->ProcessRequests(mSession);
        EXPECT_TRUE(mSession.mPieces.empty()) << uploaded;
        EXPECT_EQ(4096u, mManager->GetQueuedBytes());
    }
    mSession.mUploaded = 0;  // the next second
    mManager->ProcessRequests(mSession);
    EXPECT_EQ(4u, mSession.mPieces.size());
    EXPECT_EQ(0u, mManager->GetQueuedBytes());
}

TEST_F(UploadManagerTest, TheBudgetCutsARequestAndItsRestWaitsForTheNextSecond)
{
    mSession.mBudget = 1500;
    ASSERT_TRUE(Add(3, 0, 4096));
    // 4096 bytes at 1500 a second leave 2596, then 1096, then nothing. Data alone is charged;
    // counting headers would make the parts smaller.
    const _dword served[] = { 1500, 1500, 1096 };
    _dword left = 4096;
    for (_dword bytes : served)
    {
        mSession.mUploaded = 0;  // a new second
        mManager->ProcessRequests(mSession);
        EXPECT_EQ(bytes, mSession.mUploaded);
        left -= bytes;
        EXPECT_EQ(left, mManager->GetQueuedBytes());
        // Runs again without resetting mUploaded, so the same second has nothing left to give.
        mManager->ProcessRequests(mSession);
        EXPECT_EQ(bytes, mSession.mUploaded) << "the second is spent";
    }
    ExpectFileBytes(0, mSession.mPieces.size(), 0, 4096);
    EXPECT_EQ(1u, mManager->GetUploadStreamNumber()) << "one stream served every part";
}

TEST_F(UploadManagerTest, LocalRequestsGoFirstAndPastTheBudget)
{
    // Link 5's 1500 bytes would fit into 2000 by themselves. They wait because the 4096 local
    // bytes, though not held back by the budget, have used it up.
    mSession.mBudget = 2000;
    ASSERT_TRUE(Add(5, 0, 1500));
    ASSERT_TRUE(Add(6, 8192, 4096, _true));
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(4u, mSession.mPieces.size());
    for (const SentPiece& piece : mSession.mPieces)
        EXPECT_EQ(6u, piece.mConnection);
    ExpectFileBytes(0, 4, 8192, 4096);
    EXPECT_EQ(1500u, mManager->GetQueuedBytes()) << "the other request waits for the budget";
    mSession.mUploaded = 0;
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(6u, mSession.mPieces.size());
    EXPECT_EQ(5u, mSession.mPieces[4].mConnection);
}

TEST_F(UploadManagerTest, RequestsOfAClosedLinkAreDroppedUnanswered)
{
    ASSERT_TRUE(Add(7, 0, 2048));
    ASSERT_TRUE(Add(8, 0, 1024));
    ASSERT_TRUE(Add(7, 4096, 2048, _true));
    // Closed after queueing, so the requests were accepted and must be discarded while processing,
    // the ordinary ones as well as the local one.
    mSession.mClosed.insert(7);
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(1u, mSession.mPieces.size());
    EXPECT_EQ(8u, mSession.mPieces[0].mConnection);
    EXPECT_EQ(0u, mManager->GetQueuedBytes());
    EXPECT_EQ(0u, mManager->GetLinkQueuedBytes(7));
    EXPECT_EQ(0u, mManager->GetRequestNumber());
}

// A closed link's connection id may come back for a new link, which must
// not be served what the old one asked for.
TEST_F(UploadManagerTest, RequestsOfALinkThatWentAwayAreDroppedAtOnce)
{
    ASSERT_TRUE(Add(7, 0, 2048));
    ASSERT_TRUE(Add(8, 0, 1024));
    ASSERT_TRUE(Add(7, 4096, 2048, _true));
    ASSERT_TRUE(Add(8, 1024, 1024));
    // The session still reports link 7 as connected, so its requests can vanish through this call
    // alone. The two links' requests alternate, which shows that removing one does not take its
    // neighbour along.
    mManager->DropLinkRequests(7);
    EXPECT_EQ(0u, mManager->GetLinkQueuedBytes(7));
    EXPECT_EQ(2048u, mManager->GetQueuedBytes());
    EXPECT_EQ(2u, mManager->GetRequestNumber());
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(2u, mSession.mPieces.size());
    for (const SentPiece& piece : mSession.mPieces)
        EXPECT_EQ(8u, piece.mConnection);
    ExpectFileBytes(0, 2, 0, 2048);
}

TEST_F(UploadManagerTest, ARequestIsCutToOneReadAndALinkQueuesOnlySoMuch)
{
    EXPECT_TRUE(Add(3, 0, 0x40000));
    // Ordinary and local requests share one limit per link: 0x40000 twice makes 0x80000, or 512
    // KiB, and not even one more byte fits.
    EXPECT_TRUE(Add(3, 0x40000, 0x40000, _true));
    EXPECT_FALSE(Add(3, 0, 1)) << "the link has 512 KiB queued";
    EXPECT_TRUE(Add(4, 0, 0xFFFFFFFF)) << "another link still may, one read of it";
    EXPECT_EQ(0x80000u, mManager->GetLinkQueuedBytes(3));
    EXPECT_EQ(0x80000u, mManager->GetLinkQueuedBytes(4));
    EXPECT_EQ(0x100000u, mManager->GetQueuedBytes());
    mManager->ProcessRequests(mSession);
    // The queue empties even though the second request, and the one of link 4, run past the file's
    // end; leaving the queue does not depend on being served.
    EXPECT_EQ(0u, mManager->GetLinkQueuedBytes(3));
    EXPECT_EQ(0u, mManager->GetQueuedBytes());
    EXPECT_TRUE(Add(3, 0, 1));
}

// The first 512 KiB of a longer request are read and sent; its rest leaves
// the queue unsent.
TEST_F(UploadManagerTest, ALongerRequestIsServedOneReadAndLeaves)
{
    // ExpectFileBytes compares with mContent, so it has to match the new file. Its 0x90000 bytes
    // reach beyond the request's end at 0x82000, so the stop after 512 pieces cannot come from the
    // end of the file.
    mContent.clear();
    for (_dword i = 0; i < 0x90000; i++)
        mContent.push_back((char) (i * 7 % 251));
    mScratch->WriteFile(L"large.bin", mContent.data(), (_dword) mContent.size());
    ASSERT_TRUE(Add(3, 0x1000, 0x81000, _false, L"large.bin"));
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(512u, mSession.mPieces.size());
    ExpectFileBytes(0, 512, 0x1000, 0x80000);
    EXPECT_EQ(0u, mManager->GetQueuedBytes());
    EXPECT_EQ(0u, mManager->GetRequestNumber());
}

TEST_F(UploadManagerTest, RequestsThatCannotBeServedLeaveUnanswered)
{
    // Add accepts each row, and the failure shows up during processing. Ten bytes of the second
    // row exist, yet none are sent; the third row's sum wraps to 0x100, which would look like a
    // range inside the file. The last row keeps its two sent pieces and drops the remaining 6144
    // bytes.
    const struct
    {
        const _char* mPath;
        _dword mOffset;
        _dword mLength;
        size_t mSendLimit;
        size_t mPieces;
        _dword mUploaded;
    } cases[] = {
        { L"missing.bin", 0, 100, (size_t) -1, 0, 0 },
        { L"data.bin", _FILE_SIZE - 10, 100, (size_t) -1, 0, 0 },  // past the end
        { L"data.bin", 0xFFFFFF00, 0x200, (size_t) -1, 0, 0 },    // offset and length wrap
        { L"data.bin", 0, 8192, 2, 2, 2048 },                      // the link refuses the third piece
    };
    for (const auto& c : cases)
    {
        mSession.mPieces.clear();
        mSession.mUploaded = 0;
        mSession.mSendLimit = c.mSendLimit;
        ASSERT_TRUE(Add(3, c.mOffset, c.mLength, _false, c.mPath));
        mManager->ProcessRequests(mSession);
        EXPECT_EQ(c.mPieces, mSession.mPieces.size()) << c.mPath << " " << c.mOffset;
        EXPECT_EQ(c.mUploaded, mSession.mUploaded);
        EXPECT_EQ(0u, mManager->GetQueuedBytes()) << c.mPath << " " << c.mOffset;
    }
}

TEST_F(UploadManagerTest, AStreamClosesAMinuteAfterItsLastUse)
{
    ASSERT_TRUE(Add(3, 0, 1024));
    ASSERT_TRUE(Add(4, 1024, 1024));
    mManager->ProcessRequests(mSession);
    EXPECT_EQ(1u, mManager->GetUploadStreamNumber()) << "consecutive chunks share one stream";
    mManager->AgeCache();
    Clock::AdvanceTestClock(30000);
    mManager->AgeCache();
    EXPECT_EQ(1u, mManager->GetUploadStreamNumber());
    // Makes 61000 ms since the last use, past the minute, while the 30000 ms before were not.
    // AgeCache has to run for the stream to close.
    Clock::AdvanceTestClock(31000);
    mManager->AgeCache();
    EXPECT_EQ(0u, mManager->GetUploadStreamNumber());

    // A stream that a waiting request still uses stays open.
    mSession.mBudget = 1000;
    // The 2048 bytes sent above already exceed the budget of 1000, and without the reset nothing
    // would be served and no stream opened.
    mSession.mUploaded = 0;
    ASSERT_TRUE(Add(3, 0, 4096));
    mManager->ProcessRequests(mSession);
    ASSERT_EQ(3096u, mManager->GetQueuedBytes());
    Clock::AdvanceTestClock(61000);
    mManager->AgeCache();
    EXPECT_EQ(1u, mManager->GetUploadStreamNumber());
}

TEST_F(UploadManagerTest, WithVerifyAStreamMustMatchTheChecksumItsManifestRecords)
{
    ::CreateDirectoryW(L"v1", nullptr);
    mScratch->WriteFile(L"v1\\data.bin", mContent.data(), _FILE_SIZE);
    MD5Code content, named, wrong;
    MD5::Compute(mContent.data(), _FILE_SIZE, content);
    MD5::ComputeNamed(L"v1\\data.bin", mContent.data(), _FILE_SIZE, named);
    wrong.mA = 1;
    // A default code stands for a manifest entry without that checksum, which makes the other one
    // decide.
    const MD5Code none;
    const struct
    {
        const MD5Code* mNamed;
        const MD5Code* mContent;
        bool mServed;
    } cases[] = {
        { &wrong, &content, true },  // the content checksum decides when there is one
        { &named, &wrong, false },
        { &named, &none, true },
        { &wrong, &none, false },
    };
    mSession.mVerify = _true;
    mResources->SetManifestVersion(L"1");
    for (const auto& c : cases)
    {
        mManager.reset(new UploadManager());  // no cached stream
        mSession.mPieces.clear();
        mResources->SetManifestEntry(L"data.bin", _FILE_SIZE, c.mNamed, c.mContent, 0, _true);
        ASSERT_TRUE(Add(3, 0, 100, _false, L"v1\\data.bin"));
        mManager->ProcessRequests(mSession);
        // A request of 100 bytes fits one piece, so one piece means served. The pointer difference
        // prints the failing row's index.
        EXPECT_EQ(c.mServed, mSession.mPieces.size() == 1) << (&c - cases);
    }
}

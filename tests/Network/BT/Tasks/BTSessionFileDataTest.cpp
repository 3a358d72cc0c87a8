// File data between two BT sessions' peer links: the download budget that
// holds pieces back until the second rolls over, pieces on a link that has
// no peer record, and pieces of a chunk that another link filled first.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "tests/Support/DebugOutputCapture.h"

#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

using namespace Tessik;
using BTTest::BTSessionFixture;
namespace Build = Tessik::BTMessageBuilder;

namespace
{

// A seeder session hosting peer links and a downloader connected to it: the
// downloader's link is outgoing (with a record), the seeder's incoming.
class BTFileDataTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mSeeder = CreateSession(30);
        mDownloader = CreateSession(31);
        const Address local = NetworkTest::Loopback(Address::_TYPE_TCP, 0);
        mSeeder->Login(0, 1, &local);
        Address hosted = {};
        {
            ScopedLock lock(Lock());
            ASSERT_TRUE(mSeeder->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
            ASSERT_TRUE(mDownloader->Connect(hosted, BTSession::_LINK_PEER_OUT, reinterpret_cast<_dword>(new BTPeerLink(hosted)), 30));
        }
        ASSERT_TRUE(Wait(*mDownloader, [&] {
            return mDownloader->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT) == 1 &&
                   mSeeder->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) == 1;
        }));
        ScopedLock lock(Lock());
        mOut = mDownloader->GetGroupFirstConnection(BTSession::_LINK_PEER_OUT);
        mIn = mSeeder->GetGroupFirstConnection(BTSession::_LINK_PEER_IN);
        mDownloader->GetPeerLink(mOut)->AddRequest(5, 0, 100000, Clock::GetTickCount());
    }

    // One piece of bytes of task at offset from the seeder to the downloader.
    void SendPiece(_dword bytes, _dword task = 5, _dword offset = 0)
    {
        const std::string data(bytes, 'd');
        char message[2048];
        const _dword size = Build::BuildFileDataAck(message, sizeof(message), task, offset, data.data(), bytes);
        ScopedLock lock(Lock());
        ASSERT_TRUE(mSeeder->SendNow(mIn, message, size));
    }

    // A budget of 10240 with 12000 bytes in the current second, then a piece
    // of 1000 that waits: the engine clock stands until the test moves it.
    void HoldOnePiece()
    {
        mDownloader->SetMaxDownloadSpeed(10240);
        StartFreshSecond(*mDownloader);
        {
            ScopedLock lock(Lock());
            mDownloader->RecordDownload(mOut, 12000);
        }
        SendPiece(1000);
        ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetDelivery().GetHeldNumber() == 1; }));
        EXPECT_EQ(12000u, DataDown());
    }

    _dword DataDown()
    {
        ScopedLock lock(Lock());
        return mDownloader->GetStatistics()->mDataDown;
    }

    BTSession* mSeeder = nullptr;
    BTSession* mDownloader = nullptr;
    _dword mOut = 0;
    _dword mIn = 0;
};

}

TEST_F(BTFileDataTest, WithoutABudgetPiecesAreDeliveredAtOnce)
{
    SendPiece(1000);
    ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetStatistics()->mDataDown == 1000; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(99000u, mDownloader->GetPeerLink(mOut)->mRequestedBytes);
    EXPECT_EQ(1000u, mDownloader->GetStatistics()->mDownSamples[0] + mDownloader->GetStatistics()->mDownSamples[1]);
}

TEST_F(BTFileDataTest, ABudgetOfNoneDropsEveryPiece)
{
    mDownloader->SetMaxDownloadSpeed(0);
    SendPiece(1000);
    ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetStatistics()->mReceived >= 1016; }));
    ASSERT_TRUE(WaitForUpdates(3));
    EXPECT_EQ(0u, DataDown());
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mDownloader->GetDelivery().GetHeldNumber());
    EXPECT_EQ(99000u, mDownloader->GetPeerLink(mOut)->mRequestedBytes) << "the dropped piece is owed no more";
}

// With 12000 bytes already in this second and a budget of 10240, the next
// piece waits; it is delivered, and counted, only in a later second.
TEST_F(BTFileDataTest, APieceOverTheBudgetWaitsForTheNextSecond)
{
    HoldOnePiece();
    Clock::AdvanceTestClock(BTSession::_SECOND);
    ASSERT_TRUE(WaitTicking(*mDownloader, [&] { return DataDown() == 13000; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mDownloader->GetDelivery().GetHeldNumber());
    const _dword* samples = mDownloader->GetStatistics()->mDownSamples;
    size_t piece = 10, before = 10;
    for (size_t i = 0; i < BTStatistics::_SAMPLE_NUMBER; i++)
    {
        if (samples[i] == 1000)
            piece = i;
        if (samples[i] == 12000)
            before = i;
    }
    EXPECT_LT(piece, before) << "the piece was counted in the second that was over its budget";
}

// A budget lifted while a piece waits: a piece that comes afterwards waits
// behind it, so it never overtakes it, and the next update delivers both.
TEST_F(BTFileDataTest, APieceAfterTheBudgetIsLiftedWaitsBehindAHeldOne)
{
    HoldOnePiece();
    {
        ScopedLock lock(Lock());
        mDownloader->SetMaxDownloadSpeed(-1);
    }
    SendPiece(500, 5, 1000);
    ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetDelivery().GetHeldNumber() == 2; }));
    EXPECT_EQ(12000u, DataDown()) << "the later piece was delivered before the held one";
    Clock::AdvanceTestClock(1);
    ASSERT_TRUE(WaitTicking(*mDownloader, [&] { return DataDown() == 13500; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mDownloader->GetDelivery().GetHeldNumber());
}

// Held pieces wait through the seconds of a budget of 0, which accepts no
// file data; lifted, the budget lets them go.
TEST_F(BTFileDataTest, HeldPiecesWaitWhileTheBudgetIsNoneAndGoWhenItIsLifted)
{
    HoldOnePiece();
    SendPiece(500, 5, 1000);
    ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetDelivery().GetHeldNumber() == 2; }));
    mDownloader->SetMaxDownloadSpeed(0);
    for (_dword second = 0; second < 3; second++)
    {
        SCOPED_TRACE(second);
        StartFreshSecond(*mDownloader);
        ASSERT_TRUE(WaitForUpdates(3));
        EXPECT_EQ(12000u, DataDown());
    }
    {
        ScopedLock lock(Lock());
        EXPECT_EQ(2u, mDownloader->GetDelivery().GetHeldNumber());
    }
    mDownloader->SetMaxDownloadSpeed(-1);
    ASSERT_TRUE(WaitTicking(*mDownloader, [&] { return DataDown() == 13500; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mDownloader->GetDelivery().GetHeldNumber());
}

TEST_F(BTFileDataTest, AHeldPieceOfALinkThatClosedIsDropped)
{
    HoldOnePiece();
    {
        ScopedLock lock(Lock());
        mDownloader->Close(mOut, _true);
    }
    Clock::AdvanceTestClock(BTSession::_SECOND);
    ASSERT_TRUE(WaitTicking(*mDownloader, [&] { return mDownloader->GetDelivery().GetHeldNumber() == 0; }));
    EXPECT_EQ(12000u, DataDown());
}

// A file of 0x2000 bytes whose one chunk was asked of the link and again of
// another link, which delivered its first half first. A piece repeating that
// half is refused but settles what the link was asked for: the link owed it.
// A piece inside the rest answers no request and is refused before it
// counts.
TEST_F(BTFileDataTest, APieceRepeatingBytesAnotherLinkFilledCountsAgainstItsLink)
{
    struct Case
    {
        const char* mName;
        _dword mOffset;
        _dword mRequestedAfter;
    } cases[] = {
        { "repeats received bytes", 0, 0x2000 - 0x400 },
        { "inside the rest", 0x1800, 0x2000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTTask* task = nullptr;
        _dword refused = 0;
        {
            ScopedLock lock(Lock());
            BTTaskManager& tasks = mDownloader->GetTaskManager();
            task = tasks.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product", (L"file" + std::to_wstring(c.mOffset)).c_str(), 0x2000, nullptr);
            tasks.StartTask(*task);
            _dword offset = 0;
            ASSERT_EQ(0x2000u, task->ReserveChunk(mOut, 0, Clock::GetTickCount(), offset));
            ASSERT_EQ(0x2000u, task->ReserveChunk(99, 0, Clock::GetTickCount(), offset));
            const std::string half(0x1000, 'h');
            _bool complete = _false;
            ASSERT_TRUE(task->AcceptData(99, reinterpret_cast<const _byte*>(half.data()), 0, 0x1000,
                                         Clock::GetTickCount(), complete));
            BTPeerLink& link = *mDownloader->GetPeerLink(mOut);
            link.ForgetRequests();
            link.AddRequest(task->mID, 0, 0x2000, Clock::GetTickCount());
            refused = mDownloader->GetDelivery().GetRefusedBytes();
        }
        SendPiece(0x400, task->mID, c.mOffset);
        ASSERT_TRUE(
            Wait(*mDownloader, [&] { return mDownloader->GetDelivery().GetRefusedBytes() == refused + 0x400; }));
        ScopedLock lock(Lock());
        EXPECT_EQ(c.mRequestedAfter, mDownloader->GetPeerLink(mOut)->mRequestedBytes);
        EXPECT_EQ(0x1000u, task->mReceived);
        EXPECT_TRUE(mDownloader->GetTaskManager().IsActive(*task));
    }
}

// A piece that answers what the link was asked for settles it, though the
// task no longer takes it: its chunk was freed by the time-out and waits for
// a new request, the file is finished, or the task is gone. The link then
// owes only the rest of its request, and is asked for the freed chunk anew.
TEST_F(BTFileDataTest, APieceItsTaskNoLongerTakesSettlesWhatTheLinkOwes)
{
    enum Change { _CHUNK_TIMED_OUT, _FILE_FINISHED, _TASK_RELEASED };
    struct Case
    {
        const char* mName;
        Change mChange;
    } cases[] = {
        { "its chunk timed out", _CHUNK_TIMED_OUT },
        { "its file is finished", _FILE_FINISHED },
        { "its task is gone", _TASK_RELEASED },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        _dword id = 0;
        _dword delivered = 0;
        {
            ScopedLock lock(Lock());
            BTTaskManager& tasks = mDownloader->GetTaskManager();
            BTPeerLink& link = *mDownloader->GetPeerLink(mOut);
            link.ForgetRequests();
            BTTask* task = tasks.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product",
                                            (L"late" + std::to_wstring(c.mChange)).c_str(), 0x2000, nullptr);
            id = task->mID;
            tasks.StartTask(*task);
            task->AddSharer(mOut, _false, _true);
            tasks.RequestChunks(mOut);
            ASSERT_EQ(0x2000u, link.mRequestedBytes);
            if (c.mChange == _CHUNK_TIMED_OUT)
            {
                task->mLastTrackerTime = Clock::GetTickCount();
                ASSERT_TRUE(task->OnSecondTick(Clock::GetTickCount() + BTTask::_CHUNK_TIMEOUT));
                ASSERT_FALSE(task->mChunks[0].IsRequested());
            }
            if (c.mChange == _FILE_FINISHED)
                tasks.FinishTask(*task);
            if (c.mChange == _TASK_RELEASED)
                ASSERT_TRUE(tasks.ReleaseTask(id));
            delivered = mDownloader->GetStatistics()->mDataDown;
        }
        SendPiece(0x400, id, 0);
        // The piece's own bytes are counted once it has settled its request;
        // other messages of the link may come before it.
        ASSERT_TRUE(Wait(*mDownloader, [&] { return mDownloader->GetStatistics()->mDataDown > delivered; }));
        ScopedLock lock(Lock());
        const _dword askedAnew = c.mChange == _CHUNK_TIMED_OUT ? 0x2000 : 0;
        EXPECT_EQ(0x2000u - 0x400 + askedAnew, mDownloader->GetPeerLink(mOut)->mRequestedBytes);
        BTTask* task = mDownloader->GetTaskManager().GetTask(id);
        if (task != nullptr)
            EXPECT_EQ(c.mChange == _FILE_FINISHED ? 0x2000u : 0u, task->mReceived);
    }
}

// A link whose peer never answers a chunk request, measured as slow enough
// that the chunk fills what it may be asked for: the request is given up 30 s
// after it was sent and the chunk is free again, so the link is asked for it
// once more instead of owing it for good.
TEST_F(BTFileDataTest, AChunkItsLinkLeavesUnansweredIsAskedOfTheLinkAgain)
{
    _dword asked = 0;
    {
        ScopedLock lock(Lock());
        BTTaskManager& tasks = mDownloader->GetTaskManager();
        BTPeerLink& link = *mDownloader->GetPeerLink(mOut);
        link.ForgetRequests();
        link.mRate.mBytesPerSecond = 40000;
        ASSERT_EQ((_dword) BTLinkRate::_MIN_ASK, link.mRate.GetAskLimit());
        BTTask* task = tasks.CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"product", L"unanswered",
                                        BTLinkRate::_MIN_ASK, nullptr);
        tasks.StartTask(*task);
        task->AddSharer(mOut, _false, _true);
        tasks.RequestChunks(mOut);
        ASSERT_EQ(1u, link.mRequests.Number());
        asked = link.mRequests[0].mHeardAt;
        ASSERT_EQ((_dword) BTLinkRate::_MIN_ASK, link.mRequestedBytes) << "the link may be asked for no more";
    }
    Clock::AdvanceTestClock(BTTask::_CHUNK_TIMEOUT);
    ASSERT_TRUE(WaitTicking(*mDownloader, [&] {
        const BTPeerLink& link = *mDownloader->GetPeerLink(mOut);
        return link.mRequests.Number() == 1 && link.mRequests[0].mHeardAt - asked >= BTTask::_CHUNK_TIMEOUT;
    }));
    ScopedLock lock(Lock());
    const BTPeerLink& link = *mDownloader->GetPeerLink(mOut);
    EXPECT_EQ((_dword) BTLinkRate::_MIN_ASK, link.mRequestedBytes);
    EXPECT_EQ(0u, link.mRequests[0].mOffset);
}

TEST_F(BTFileDataTest, PiecesOnALinkWithoutPeerRecordAreDropped)
{
    const std::string data(500, 'u');
    char message[2048];
    const _dword size = Build::BuildFileDataAck(message, sizeof(message), 5, 0, data.data(), 500);
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mDownloader->SendNow(mOut, message, size));
    }
    ASSERT_TRUE(Wait(*mDownloader, [&] { return mSeeder->GetStatistics()->mReceived >= 1 + size; }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, mSeeder->GetStatistics()->mDataDown);
    EXPECT_EQ(1u, mSeeder->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN));
}

// A session that never logged in takes no peer links: an incoming one is
// closed at once, and the peer sees its link lost.
TEST_F(BTFileDataTest, AnIncomingPeerLinkOfASessionThatDidNotLogInIsClosed)
{
    DebugOutputCapture capture;
    BTSession* idle = CreateSession(32);
    Address hosted = {};
    _dword link = 0;
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(idle->Host(NetworkTest::Loopback(Address::_TYPE_TCP), BTSession::_LINK_PEER_IN));
        ASSERT_TRUE(idle->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
        ASSERT_TRUE(mDownloader->Connect(hosted, BTSession::_LINK_PEER_OUT, reinterpret_cast<_dword>(new BTPeerLink(hosted)), 32));
        link = mDownloader->GetLastConnectionID();
    }
    const std::wstring lost = L"ID(" + std::to_wstring(link) + L") Reason";
    ASSERT_TRUE(Wait(*mDownloader, [&] {
        for (const std::wstring& text : capture.Texts())
            if (text.find(L"[BT] Peer lost") == 0 && text.find(lost) != std::wstring::npos)
                return true;
        return false;
    }));
    ScopedLock lock(Lock());
    EXPECT_EQ(0u, idle->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN));
    EXPECT_EQ(1u, mDownloader->GetGroupConnectionNumber(BTSession::_LINK_PEER_OUT));
}

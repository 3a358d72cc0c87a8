// The peer-to-peer monitor window: its form's arithmetic, its eight controls,
// Apply (budgets set and saved to the file the session reads), close and
// toggle, the lists it shows for a session with a tracker link, tasks and
// peers, the refresh of the one-second step, and its end with the session.
// Its picture during a download is taken beside the monitor window's.
#include "tests/Network/BT/Support/BTMonitorView.h"
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Monitor/BTMonitorForm.h"
#include "Source/Network/BT/Monitor/BTMonitorWindow.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Monitor/BTConfig.h"
#include "Source/Network/BT/Tasks/BTTask.h"
#include "Source/Network/Sockets/AddressText.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

using namespace Tessik;
using namespace BTTest;

namespace
{

const _dword _CLIENT = 21;
const _dword _TRACKER = 22;
const _dword _PEER = 23;
const _dword _WAIT_MS = 10000;

}

TEST(BTMonitorForm, ControlsTakeTheirPlaceForAClientSize)
{
    // The heights add up to the client's: 361 less two lines of 15 leaves 331, of which the tasks
    // get a third, 110, and the peers the other 221. The bottom line is cut into fifths of the
    // width: 484 / 5 = 96, with 4 pixels left over at the right.
    struct Case { _dword mId; BTMonitorForm::Placement mPlace; } cases[] = {
        { BTMonitorForm::_ID_PEERS, { 0, 0, 484, 221 } },
        { BTMonitorForm::_ID_TASKS, { 0, 221, 484, 110 } },
        { BTMonitorForm::_ID_STATUS, { 0, 331, 484, 15 } },
        { BTMonitorForm::_ID_DOWNLOAD_LABEL, { 0, 346, 96, 15 } },
        { BTMonitorForm::_ID_DOWNLOAD_FIELD, { 96, 346, 96, 15 } },
        { BTMonitorForm::_ID_UPLOAD_LABEL, { 192, 346, 96, 15 } },
        { BTMonitorForm::_ID_UPLOAD_FIELD, { 288, 346, 96, 15 } },
        { BTMonitorForm::_ID_APPLY, { 384, 346, 96, 15 } },
    };
    for (const Case& c : cases)
    {
        const BTMonitorForm::Placement place = BTMonitorForm::Place(c.mId, 484, 361);
        EXPECT_EQ(c.mPlace.mX, place.mX) << c.mId;
        EXPECT_EQ(c.mPlace.mY, place.mY) << c.mId;
        EXPECT_EQ(c.mPlace.mWidth, place.mWidth) << c.mId;
        EXPECT_EQ(c.mPlace.mHeight, place.mHeight) << c.mId;
    }
}

TEST(BTMonitorForm, FieldsBecomeBudgetsAndBudgetsFields)
{
    // Fields are in KiB, budgets in bytes, and -1 is unlimited. A download below 50 is raised to
    // 50, so 10 gives 51200, while an upload of 10 stays 10240. Downloads become unlimited from
    // 2048 and uploads from 1024, so each limit is tried on both sides. A number too long for the
    // type counts as unlimited, and an empty field as 0.
    struct Case { const _char* mField; int mDownload; int mUpload; } cases[] = {
        { L"10", 51200, 10240 },
        { L"0", 51200, 0 },
        { L"3000", -1, -1 },
        { L"2047", 2096128, -1 },
        { L"2048", -1, -1 },
        { L"1023", 1047552, 1047552 },
        { L"1024", 1048576, -1 },
        { L"99999999999999999999", -1, -1 },
        { L"", 51200, 0 },
    };
    for (const Case& c : cases)
    {
        // Parsed once for both budgets: the limits belong to the two conversions, not to the
        // parsing.
        const _dword kib = BTMonitorForm::ParseField(c.mField);
        EXPECT_EQ(c.mDownload, BTMonitorForm::DownloadBudget(kib)) << std::wstring(c.mField).size();
        EXPECT_EQ(c.mUpload, BTMonitorForm::UploadBudget(kib)) << kib;
    }
    // The way back divides by 1024 and drops the rest: 3000000 gives 2929 and 1023 gives 0.
    // Unlimited is shown as 5000 and 2000, which lie above the limits of 2048 and 1024, so
    // applying the shown fields unchanged keeps both budgets unlimited.
    struct Shown { int mBudget; _dword mDownload; _dword mUpload; } shown[] = {
        { -1, 5000, 2000 }, { 51200, 50, 50 }, { 0, 0, 0 }, { 3000000, 2929, 2000 }, { 1023, 0, 0 },
    };
    for (const Shown& s : shown)
    {
        EXPECT_EQ(s.mDownload, BTMonitorForm::DownloadField(s.mBudget)) << s.mBudget;
        EXPECT_EQ(s.mUpload, BTMonitorForm::UploadField(s.mBudget)) << s.mBudget;
    }
}

namespace
{

// Gives each test a client session whose window does not exist yet; a test makes it with the first
// toggle. The helpers ask the session for the window at each call, so they hold no handle that
// could go stale.
class BTMonitorWindowTest : public BTSessionFixture
{
protected:
    void SetUp() override
    {
        BTSessionFixture::SetUp();
        mClient = CreateSession(_CLIENT);
        ASSERT_NE(nullptr, mClient);
    }

    HWND Window() const { return static_cast<HWND>(mClient->GetMonitorWindow()); }
    HWND Control(_dword id) const { return ::GetDlgItem(Window(), (int) id); }
    std::wstring Text(_dword id) const { return MonitorText(*mClient, id); }
    std::wstring Row(_dword list, int index) const { return MonitorRow(*mClient, list, index); }
    int RowNumber(_dword list) const { return MonitorRowNumber(*mClient, list); }
    void Apply(const _char* download, const _char* upload) { PressApply(*mClient, download, upload); }
    // Sends the size message with the size the window already has, so its handler runs without a
    // real change of size. The width goes in the low word and the height in the high one.
    void Resize()
    {
        RECT client;
        ::GetClientRect(Window(), &client);
        ::SendMessageW(Window(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    // A download of the active set with bytes received, and sharers of
    // which the first lan ones are on the local network.
    BTTask* AddTask(_dword mode, const _char* file, _dword size, _dword received, _dword sharers = 0, _dword lan = 0)
    {
        // Held until the task is filled in, so no other holder of the lock meets a started task
        // without its bytes and sharers.
        ScopedLock lock(Lock());
        BTTask* task = mClient->GetTaskManager().CreateTask(BTTask::_TYPE_DOWNLOAD, mode, L"vkob", file, size, nullptr);
        if (task == nullptr)
            return nullptr;
        // Starting is what puts the task into the active set, and so into the window's list.
        mClient->GetTaskManager().StartTask(*task);
        task->mReceived = received;
        // Sharers get the ids 100, 101 and so on. With 3 sharers and 1 on the local network, only
        // 100 is marked local, and the row ends in Peer[3(1)].
        for (_dword i = 0; i < sharers; i++)
            task->AddSharer(100 + i, i < lan, _false);
        return task;
    }

    // The client logged in to a tracker side, hosting peer links, and a peer
    // connected to it on an incoming link without a peer link record.
    void LogInWithAnUploadOnlyPeer()
    {
        Address trackerAddress = {};
        BTSession* tracker = CreateTracker(_TRACKER, trackerAddress);
        // The link to the tracker has to stand before the login, which goes over it.
        ConnectToTracker(*mClient, *tracker, trackerAddress);
        const Address announced = NetworkTest::Loopback(Address::_TYPE_UDP, 0);
        ASSERT_TRUE(mClient->Login(0, 2, &announced));
        Address hosted = {};
        {
            ScopedLock lock(Lock());
            // The port was not fixed beforehand, so it is asked of the session.
            ASSERT_TRUE(mClient->GetHostAddress(BTSession::_LINK_PEER_IN, hosted));
        }
        // Only the IP is replaced, by the loopback one; type and port stay those the client really
        // hosts on, so the peer can reach it.
        hosted.mIP = NetworkTest::Loopback(hosted.mType).mIP;
        BTSession* peer = CreateSession(_PEER);
        {
            ScopedLock lock(Lock());
            // Port 0 lets the system choose a free one.
            ASSERT_TRUE(peer->Host(NetworkTest::Loopback(hosted.mType, 0), BTSession::_LINK_PEER_IN));
            // The client's hosted address stands in both address places of the entry, so the peer
            // has just one place to connect to.
            const PeerEntry client = {hosted, hosted, _CLIENT};
            ASSERT_TRUE(peer->GetPeers().ConnectPeer(client));
        }
        // The connection is completed by later steps of the sessions, so it is awaited here, after
        // the lock has been given back.
        ASSERT_TRUE(Wait(*mClient, [&] { return mClient->GetGroupConnectionNumber(BTSession::_LINK_PEER_IN) == 1; }));
    }

    BTSession* mClient = nullptr;
};

}

TEST_F(BTMonitorWindowTest, ToggleMakesTheWindowWithItsEightControls)
{
    EXPECT_EQ(nullptr, Window());
    mClient->ToggleMonitorWindow();
    ASSERT_NE(nullptr, Window());
    EXPECT_TRUE(::IsWindowVisible(Window()));
    _char name[64] = {};
    ::GetClassNameW(Window(), name, 64);
    EXPECT_EQ(std::wstring(L"Tessik DaZ Window"), name);
    ::GetWindowTextW(Window(), name, 64);
    EXPECT_EQ(std::wstring(L"Quorlith DaZ Monitor"), name);
    RECT frame;
    ::GetWindowRect(Window(), &frame);
    // The outer size, with frame and title, not the client size that the controls are placed by.
    EXPECT_EQ(500, frame.right - frame.left);
    EXPECT_EQ(400, frame.bottom - frame.top);
    // Listed in the order of creation. The status line has no text here, as it is checked on its
    // own after the loop.
    struct Expected { _dword mId; const _char* mClass; const _char* mText; } expected[] = {
        { 1, L"ListBox", L"" }, { 2, L"ListBox", L"" }, { 3, L"Static", nullptr },
        { 4, L"Static", L"DL SPEED (KB/S)" }, { 5, L"Static", L"UL SPEED (KB/S)" },
        { 6, L"Edit", L"5000" }, { 7, L"Edit", L"2000" }, { 8, L"Button", L"Apply" },
    };
    // The walk starts at the top child and goes down the z-order, so a control made out of turn
    // fails at its id.
    HWND child = ::GetWindow(Window(), GW_CHILD);
    for (const Expected& e : expected)
    {
        ASSERT_NE(nullptr, child) << e.mId;
        EXPECT_EQ((int) e.mId, ::GetDlgCtrlID(child)) << "z-order follows creation";
        ::GetClassNameW(child, name, 64);
        // Case is ignored, since window class names do not depend on it.
        EXPECT_EQ(0, _wcsicmp(e.mClass, name)) << e.mId;
        if (e.mText != nullptr)
        {
            EXPECT_EQ(std::wstring(e.mText), Text(e.mId)) << e.mId;
        }
        child = ::GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(L"Not Connected to Tracker", Text(BTMonitorForm::_ID_STATUS));
    // The row of totals is there even with no peers, so the peers' own rows start at index 1.
    ASSERT_EQ(1, RowNumber(BTMonitorForm::_ID_PEERS));
    EXPECT_EQ(L"Connections(0/0) Peers(0/0) BL(0) Dropped(0)", Row(BTMonitorForm::_ID_PEERS, 0));
}

TEST_F(BTMonitorWindowTest, ApplySetsTheBudgetsAndSavesTheFileTheSessionReads)
{
    mClient->ToggleMonitorWindow();
    ASSERT_TRUE(mClient->GetConfigPath().Length() == 0) << "no file to begin with";
    // The first case raises 10 to the lowest download budget, 50 KiB; the second passes the
    // download limit and the third the upload limit. The shown text is the download field
    // afterwards, which differs from the typed one in the first two.
    struct Case { const _char* mDown; const _char* mUp; int mDownload; int mUpload; const _char* mShown; } cases[] = {
        { L"10", L"0", 51200, 0, L"50" },
        { L"3000", L"5", -1, 5120, L"5000" },
        { L"100", L"1024", 102400, -1, L"100" },
    };
    for (const Case& c : cases)
    {
        Apply(c.mDown, c.mUp);
        EXPECT_EQ(c.mDownload, mClient->GetMaxDownloadSpeed()) << c.mDown;
        EXPECT_EQ(c.mUpload, mClient->GetMaxUploadSpeed()) << c.mUp;
        // The session had no path before the first Apply, so this also checks that Apply gives it
        // one, in absolute form.
        const String file = FileSystem::GetFullPath(L"QLBTConfig.cfg");
        EXPECT_EQ(std::wstring(file.Text()), mClient->GetConfigPath().Text());
        String path;
        // Read back through the same reader a new session uses, into fresh variables, so the
        // values can only come from the file.
        int download = 0, upload = 0;
        BTConfig::Read(path, download, upload);
        EXPECT_EQ(std::wstring(file.Text()), path.Text()) << "written to the working folder";
        EXPECT_EQ(c.mDownload, download) << c.mDown;
        EXPECT_EQ(c.mUpload, upload) << c.mUp;
        // The fields are filled again from the budgets on a resize, so a typed 10 turns into 50.
        Resize();
        EXPECT_EQ(c.mShown, Text(BTMonitorForm::_ID_DOWNLOAD_FIELD)) << "after the next resize";
    }
}

// The working folder moves after the session is made (the game's archives
// are mounted from its own folder): Apply still writes the file that the next
// start reads, the one found beside the launcher or in its parent, or a new
// one beside the launcher, never one in the folder current at the time.
TEST_F(BTMonitorWindowTest, AppliedBudgetsAreReadAtTheNextStartWhereverTheWorkingFolderMoved)
{
    const struct
    {
        const char* mName;
        const _char* mFileAtStart;  // null: none
    } cases[] = {
        { "a file beside the launcher", L"QLBTConfig.cfg" },
        { "a file in its parent folder", L"..\\QLBTConfig.cfg" },
        { "no file at the start", nullptr },
    };
    // Each case makes two sessions and the first still exists when the second is made, so the ids
    // count on through the cases.
    _dword id = _PEER + 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        ScopedCurrentDir launcher(L"launcher");
        // The cases share these folders, and the file applied in one would otherwise be found at
        // the start of the next.
        FileSystem::Delete(L"QLBTConfig.cfg");
        FileSystem::Delete(L"..\\QLBTConfig.cfg");
        if (c.mFileAtStart != nullptr)
        {
            // The starting budgets, 1 MiB and unlimited, differ from those applied below, so the
            // next session cannot pass by reading an unchanged file.
            ASSERT_TRUE(BTConfig::Write(c.mFileAtStart, 1024 * 1024, -1));
        }
        BTSession* first = CreateSession(id++);
        ASSERT_NE(nullptr, first);
        first->ToggleMonitorWindow();
        {
            // Apply is pressed while this folder is current. The scope ends before the checks,
            // which again use paths relative to the launcher's folder.
            ScopedCurrentDir game(L"VELKOR");
            PressApply(*first, L"256", L"64");
            EXPECT_EQ(256 * 1024, first->GetMaxDownloadSpeed()) << "applied at once";
        }
        _dword size = 0;
        // No size can be had of a file that does not exist, so a false result is the one wanted.
        EXPECT_FALSE(FileSystem::GetFileSize(L"VELKOR\\QLBTConfig.cfg", size)) << "nothing in the game's folder";
        // Made with the launcher's folder current again, as at a real start; its budgets can only
        // come from the file Apply wrote.
        BTSession* next = CreateSession(id++);
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(256 * 1024, next->GetMaxDownloadSpeed());
        EXPECT_EQ(64 * 1024, next->GetMaxUploadSpeed());
    }
}

TEST_F(BTMonitorWindowTest, CloseHidesAndTheNextToggleShowsFreshLists)
{
    mClient->ToggleMonitorWindow();
    ::SendMessageW(Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(::IsWindow(Window())) << "hidden, not destroyed";
    EXPECT_FALSE(::IsWindowVisible(Window()));
    // Added while the window is hidden, so the row below proves that showing it fills the lists
    // anew.
    AddTask(BTTask::_MODE_NORMAL, L"data\\a.pak", 1000, 500);
    mClient->ToggleMonitorWindow();
    EXPECT_TRUE(::IsWindowVisible(Window()));
    ASSERT_EQ(1, RowNumber(BTMonitorForm::_ID_TASKS));
    EXPECT_EQ(L"[N]vkob:data\\a.pak - (1000)50.00% Peer[0(0)]", Row(BTMonitorForm::_ID_TASKS, 0));
    mClient->ToggleMonitorWindow();
    EXPECT_FALSE(::IsWindowVisible(Window()));
}

// Rows of the active set only: a task waiting outside it has none.
TEST_F(BTMonitorWindowTest, TaskRowsPutBackgroundDownloadsFirstAndLeaveFinishedOnesOut)
{
    // Percentages are cut to whole numbers before they are printed with two decimals: 199 of 200
    // is 99.5, shown as 99.00.
    AddTask(BTTask::_MODE_NORMAL, L"n1", 200, 199, 3, 1);
    AddTask(BTTask::_MODE_BACKGROUND, L"b1", 1000, 0);
    // All 10 of its 10 bytes are there, so it gets no row although it was started.
    AddTask(BTTask::_MODE_NORMAL, L"done", 10, 10);
    AddTask(BTTask::_MODE_BACKGROUND, L"b2", 400, 100, 2, 2);
    {
        ScopedLock lock(Lock());
        // Created but not started, unlike the tasks from the helper.
        mClient->GetTaskManager().CreateTask(BTTask::_TYPE_DOWNLOAD, BTTask::_MODE_NORMAL, L"vkob", L"waiting", 50,
                                             nullptr);
    }
    mClient->ToggleMonitorWindow();
    // Of the two background tasks the later one comes first; the normal task follows them although
    // it was added before both.
    const std::wstring expected[] = {
        L"[B]vkob:b2 - (400)25.00% Peer[2(2)]",
        L"[B]vkob:b1 - (1000)0.00% Peer[0(0)]",
        L"[N]vkob:n1 - (200)99.00% Peer[3(1)]",
    };
    ASSERT_EQ(3, RowNumber(BTMonitorForm::_ID_TASKS));
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(expected[i], Row(BTMonitorForm::_ID_TASKS, i));
}

TEST_F(BTMonitorWindowTest, StatusLineNamesTheTrackerLinkAndTheOneSecondStepRefreshes)
{
    Address trackerAddress = {};
    BTSession* tracker = CreateTracker(_TRACKER, trackerAddress);
    ConnectToTracker(*mClient, *tracker, trackerAddress);
    mClient->ToggleMonitorWindow();
    String expected;
    // The port is known only at run time, so the start of the line is built here, and finding it
    // at 0 means the line begins with it.
    expected.Format(L"TCP://127.0.0.1:%d UL(", trackerAddress.mPort);
    EXPECT_EQ(0u, Text(BTMonitorForm::_ID_STATUS).find(expected.Text())) << Text(BTMonitorForm::_ID_STATUS).c_str();
    EXPECT_NE(std::wstring::npos, Text(BTMonitorForm::_ID_STATUS).find(L"UT(0)/DT(0)"));
    // Added after the window was filled, so only a refresh can bring its row.
    AddTask(BTTask::_MODE_NORMAL, L"late", 100, 0);
    // Makes the one-second step due at once, without a real second of waiting.
    Clock::AdvanceTestClock(BTSession::_SECOND);
    // The refresh needs this thread to handle its messages, so they are pumped until the row shows
    // or the time is up.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return RowNumber(BTMonitorForm::_ID_TASKS) == 1; }, _WAIT_MS));
    EXPECT_NE(std::wstring::npos, Text(BTMonitorForm::_ID_STATUS).find(L"DT(1)"));
}

TEST_F(BTMonitorWindowTest, AnIncomingLinkWithoutPeerRecordIsAnUploadOnlyRow)
{
    ASSERT_NO_FATAL_FAILURE(LogInWithAnUploadOnlyPeer());
    mClient->ToggleMonitorWindow();
    ASSERT_EQ(2, RowNumber(BTMonitorForm::_ID_PEERS));
    // The link is counted under the connections but not under the peers, as it has no record.
    EXPECT_EQ(L"Connections(0/1) Peers(0/0) BL(0) Dropped(0)", Row(BTMonitorForm::_ID_PEERS, 0));
    const std::wstring row = Row(BTMonitorForm::_ID_PEERS, 1);
    EXPECT_EQ(0u, row.find(L"[U]udp://127.0.0.1:")) << row.c_str();
    // The text searched for without its leading blank has 8 characters, so this holds only when
    // the row ends with the rate.
    EXPECT_EQ(row.size() - 8, row.find(L" 0.00KB/S") + 1) << row.c_str();
}

// A client's connected peer records and seeders get a row each; idle ones
// and black-listed ones are only counted. Rates are the averages of the
// per-second samples, totals in MiB, the bytes asked of the links in KiB.
TEST_F(BTMonitorWindowTest, PeerRowsShowTheConnectedPeersAndSeedersOfAClient)
{
    mClient->SetMountPrefix(L"vkob");
    // Counts a link as local when it has a peer link, which the real incoming one has and the
    // made-up numbers below do not. This gives one row [L] and the other [P]. It is set before the
    // login, so it is in place when the peer connects.
    mClient->SetLANTest([](BTSession& session, _dword connection) -> _bool {
        return session.GetPeerLink(connection) != nullptr;
    });
    ASSERT_NO_FATAL_FAILURE(LogInWithAnUploadOnlyPeer());
    const Address fake = NetworkTest::Loopback(Address::_TYPE_TCP, 7001);
    // The public addresses all differ, as the records are looked up by them further down.
    const PeerEntry other = { fake, { fake.mIP + 1, Address::_TYPE_TCP, 7002 }, 5 };
    const PeerEntry idle = { { fake.mIP + 2, Address::_TYPE_UDP, 7003 }, {}, 5 };
    const PeerEntry banned = { { fake.mIP + 3, Address::_TYPE_UDP, 7004 }, {}, 5 };
    const PeerEntry seeder = { { fake.mIP + 4, Address::_TYPE_TCP, 7005 }, {}, 10 };
    const PeerEntry idleseeder = { { fake.mIP + 5, Address::_TYPE_UDP, 7006 }, {}, 10 };
    std::wstring linked;
    {
        // Held while the records are changed by hand, so the session's own steps cannot run in
        // between.
        ScopedLock lock(Lock());
        BTPeerBase& peers = mClient->GetPeers().GetBase();
        ASSERT_EQ(1u, peers.GetPeerRecordCount()) << "the incoming link's peer";
        BTPeerRecord& record = (*peers.GetClientRecords())[0];
        // The sum, 10240, over five samples gives 2048, shown as 2.00. The zero in the middle
        // counts, but slots after the last filled one do not: the single upload sample of 512 in
        // the second slot is divided by two, giving 0.25.
        const _dword down[] = { 3072, 1024, 2048, 0, 4096 };
        std::copy(down, down + 5, record.mDownSamples);
        record.mUpSamples[1] = 512;
        // 1572864 / 1048576 = 1.50 and 262144 / 1048576 = 0.25.
        record.mDownTotal = 1572864;
        record.mUpTotal = 262144;
        // 0x18000 is 98304 bytes, which the row shows in brackets as 96.00 KiB.
        mClient->GetPeerLink(record.mLinks[0])->AddRequest(1, 0, 0x18000, Clock::GetTickCount());
        // The peer's port is chosen at run time, so the expected text takes the address from the
        // record.
        linked = L"[L]udp://" + std::wstring(AddressText(record.GetPublic()).Get()) +
                 L"(0.0.0.0:0)[1] 2.00/0.25KB/S [1.50/0.25MB] (96.00)";
        // The link numbers 30 and 31 belong to no real connection; the rows need them only for the
        // count in square brackets.
        struct Connected { const PeerEntry* mEntry; _dword mLink, mDown, mTotal; } connected[] = {
            { &other, 30, 1024, 0 }, { &seeder, 31, 10240, 10485760 },
        };
        ASSERT_NE(nullptr, peers.AddPeer(other));
        ASSERT_NE(nullptr, peers.AddPeer(idle));
        ASSERT_NE(nullptr, peers.AddPeer(banned));
        // Added first and then listed by its public address, so it leaves the count of peers and
        // enters that of BL.
        peers.BlackList(banned.mPublic);
        ASSERT_TRUE(peers.LearnSeeder(seeder));
        ASSERT_TRUE(peers.LearnSeeder(idleseeder));
        for (const Connected& c : connected)
        {
            BTPeerRecord* found = peers.FindPeer(c.mEntry->mPublic);
            ASSERT_NE(nullptr, found);
            // State and link are set by hand in place of a real connection; the idle entries get
            // neither and so have no row.
            found->mState = BTPeerRecord::_STATE_CONNECTED;
            found->mLinks.Append(c.mLink);
            found->mDownSamples[0] = found->mDownSamples[1] = c.mDown;
            found->mDownTotal = c.mTotal;
        }
    }
    mClient->ToggleMonitorWindow();
    ASSERT_EQ(4, RowNumber(BTMonitorForm::_ID_PEERS));
    // Three peers are the incoming one, the connected one and the idle one, without the
    // black-listed; the two seeders are counted whether connected or not.
    EXPECT_EQ(L"Connections(0/1) Peers(3/2) BL(1) Dropped(0)", Row(BTMonitorForm::_ID_PEERS, 0));
    // Compared as a set, because the run-time address of the real peer decides which of the two
    // rows comes first.
    const std::set<std::wstring> records = { Row(BTMonitorForm::_ID_PEERS, 1), Row(BTMonitorForm::_ID_PEERS, 2) };
    const std::set<std::wstring> expected = {
        linked, L"[P]tcp://127.0.0.1:7001(127.0.0.2:7002)[1] 1.00/0.00KB/S [0.00/0.00MB] (0.00)",
    };
    EXPECT_EQ(expected, records) << "peer records in address order";
    // The seeder follows the peer records. Both its samples are 10240, so the rate is 10.00, and
    // 10485760 bytes are 10.00 MB.
    EXPECT_EQ(L"[S]tcp://127.0.0.5:7005[1] 10.00 KB/S [10.00 MB] (0.00)", Row(BTMonitorForm::_ID_PEERS, 3));
}

TEST_F(BTMonitorWindowTest, TheWindowEndsWithItsSessionOnEitherThread)
{
    mClient->ToggleMonitorWindow();
    // Kept in a local, as the session cannot be asked for its window once it is released.
    HWND window = Window();
    // The release takes the address of an interface pointer, so a copy of that type is passed.
    IBTSession* session = mClient;
    mManager->ReleaseBTSession(&session);
    EXPECT_FALSE(::IsWindow(window)) << "released on the window's thread";

    BTSession* other = CreateSession(_TRACKER);
    other->ToggleMonitorWindow();
    window = static_cast<HWND>(other->GetMonitorWindow());
    session = other;
    // A window can be destroyed only by the thread that made it, so a release from here has to
    // leave that to the test's thread.
    std::thread releaser([&] { mManager->ReleaseBTSession(&session); });
    // Joined before any message is pumped, so the release must not wait for the window's thread,
    // or both would hang.
    releaser.join();
    // Only now does this thread handle its messages, and with them the end of the window.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return !::IsWindow(window); }, _WAIT_MS))
        << "released elsewhere: destroyed by its own thread";
}

// The monitor window with real windows: list views filled and sorted from the
// records, refills at most every 2000 ms, record windows made and destroyed
// on the monitor's thread whatever thread adds records, refresh routines on
// the timer, and a picture of the window with data in it.
#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/System/Clock.h"
#include "tests/Support/WindowPicture.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <math.h>
#include <string>
#include <thread>

using Tessik::MonitorWindow;

namespace
{

const _dword _WAIT_MS = 10000;

// Each test gets a monitor of its own, created on the thread that runs the test. That thread owns
// the windows, so it has to pump messages before work handed over by other threads can show.
class MonitorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mMonitor = MonitorWindow::Create(L"Monitor");
        ASSERT_NE(nullptr, mMonitor);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the pointer can still
        // be null here.
        if (mMonitor != nullptr)
            mMonitor->Release();
    }

    HWND Frame() const { return static_cast<HWND>(mMonitor->GetWindowHandle()); }
    // A record's window is a child of the frame whose control id is the record id, so a null
    // result means that the record has no window at the moment.
    HWND RecordWindow(_dword id) const { return ::GetDlgItem(Frame(), (int) id); }
    // Sending to a null window also returns 0, so a count of 0 does not prove that the list view
    // exists.
    int ItemCount(_dword id) const { return (int) ::SendMessageW(RecordWindow(id), LVM_GETITEMCOUNT, 0, 0); }
    std::wstring ItemText(_dword id, int item, int column) const
    {
        _char text[256] = {};
        LVITEMW sub = {};
        sub.iSubItem = column;
        sub.pszText = text;
        sub.cchTextMax = 256;
        ::SendMessageW(RecordWindow(id), LVM_GETITEMTEXTW, (WPARAM) item, (LPARAM) &sub);
        return text;
    }
    _dword MakeList()
    {
        const _dword id = mMonitor->AddListRecord(L" Peers", L'|');
        mMonitor->AddListColumn(id, L"Name", 0);
        mMonitor->AddListColumn(id, L"Bytes", 1);
        return id;
    }
    // A message sent to a window of the calling thread runs its window procedure before the call
    // returns, so tests can check the result at once without pumping.
    void SendTimer() { ::SendMessageW(Frame(), WM_TIMER, MonitorWindow::_REFRESH_TIMER, 0); }

    MonitorWindow* mMonitor = nullptr;
};

// The refresh routine is a plain function and reports through these globals. They outlive a single
// test, so a test sets the id to 0, which is no record's id, before it waits for a call.
_dword sCallbackId = 0;
DWORD sCallbackThread = 0;

void RecordRefresh(MonitorWindow&, _dword id)
{
    sCallbackId = id;
    sCallbackThread = ::GetCurrentThreadId();
}

}

TEST_F(MonitorWindowTest, OperationsOnIdsThatAreNoRecordsDoNothing)
{
    const _dword graph = mMonitor->AddGraphRecord(L"g");
    const _dword list = MakeList();
    struct Case { _dword mId; const char* mName; } cases[] = { { 0, "0" }, { 63, "free" }, { 500, "out of range" } };
    for (const Case& c : cases)
    {
        // The series index comes before the record id here, while SetGraphSeries takes the record
        // id first.
        EXPECT_FALSE(mMonitor->AddGraphValue(0, c.mId, 1)) << c.mName;
        EXPECT_FALSE(mMonitor->SelectRecord(c.mId)) << c.mName;
        EXPECT_FALSE(mMonitor->RemoveRecord(c.mId)) << c.mName;
        EXPECT_EQ(nullptr, mMonitor->GetRecordData(c.mId)) << c.mName;
    }
    EXPECT_FALSE(mMonitor->AddListRow(graph, L"a|1")) << "a graph has no rows";
    EXPECT_FALSE(mMonitor->SetGraphSeries(list, 0, 0, L"s")) << "a list has no series";
    EXPECT_FALSE(mMonitor->SortListRecord(list, 2, 0)) << "no third column";
}

TEST_F(MonitorWindowTest, FirstRecordBecomesCurrentAndRemovingItClearsIt)
{
    const _dword first = mMonitor->AddGraphRecord(L"first");
    const _dword second = MakeList();
    EXPECT_EQ(first, mMonitor->GetCurrentRecord());
    ASSERT_NE(nullptr, RecordWindow(first));
    // IsWindowVisible also needs every parent to be visible, so it is false while the frame is
    // hidden. The next check reads the style bit of the child itself, which does not depend on the
    // frame.
    EXPECT_TRUE(::IsWindowVisible(RecordWindow(first)) || !::IsWindowVisible(Frame()));
    EXPECT_EQ(0, ::GetWindowLongW(RecordWindow(second), GWL_STYLE) & WS_VISIBLE) << "only the current one shows";
    ASSERT_TRUE(mMonitor->RemoveRecord(first));
    // The remaining list is not promoted. The current record stays 0 until one is selected or, as
    // below, the next one is added.
    EXPECT_EQ(0u, mMonitor->GetCurrentRecord());
    EXPECT_EQ(nullptr, RecordWindow(first)) << "its window is destroyed";
    const _dword third = mMonitor->AddGraphRecord(L"third");
    EXPECT_NE(first, third) << "ids rotate";
    EXPECT_EQ(third, mMonitor->GetCurrentRecord());
}

TEST_F(MonitorWindowTest, ListRefillsAtMostEvery2000MillisecondsUnlessForced)
{
    const _dword id = MakeList();
    mMonitor->AddListRow(id, L"a|1");
    ASSERT_TRUE(mMonitor->SelectRecord(id));
    EXPECT_EQ(1, ItemCount(id));
    mMonitor->AddListRow(id, L"b|2");
    // Neither selecting the record again nor the timer gets past the interval; only UpdateRecord
    // forces a refill.
    mMonitor->SelectRecord(id);
    SendTimer();
    EXPECT_EQ(1, ItemCount(id)) << "second refill within 2000 ms";
    ASSERT_TRUE(mMonitor->UpdateRecord(id));
    EXPECT_EQ(2, ItemCount(id)) << "forced";
    mMonitor->AddListRow(id, L"c|3");
    SendTimer();
    EXPECT_EQ(2, ItemCount(id));
    // Moving the test clock on replaces a real wait of two seconds.
    Tessik::Clock::AdvanceTestClock(MonitorWindow::_REFRESH_INTERVAL);
    SendTimer();
    EXPECT_EQ(3, ItemCount(id)) << "the timer refills once 2000 ms have passed";
    EXPECT_EQ(L"b", ItemText(id, 1, 0));
    EXPECT_EQ(L"2", ItemText(id, 1, 1));
}

TEST_F(MonitorWindowTest, SortOrdersTheListViewAndFlagsTwoToggles)
{
    const _dword id = MakeList();
    const _char* rows[] = { L"b|10", L"a|9", L"c|100" };
    for (const _char* row : rows)
        mMonitor->AddListRow(id, row);
    mMonitor->SelectRecord(id);
    // By bytes, 9 puts a first and, descending, 100 puts c first. The two toggles on the name
    // column go to descending (c) and back to ascending (a). The last step makes bytes the
    // secondary key, so a stays first; as primary key in descending order it would bring up c.
    struct Step { int mColumn; _dword mFlags; const _char* mFirst; } steps[] = {
        { 1, 0, L"a" }, { 1, 1, L"c" }, { 0, 2, L"c" }, { 0, 2, L"a" }, { 1, 8 | 1, L"a" },
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(mMonitor->SortListRecord(id, step.mColumn, step.mFlags));
        EXPECT_EQ(step.mFirst, ItemText(id, 0, 0)) << step.mColumn << " flags " << step.mFlags;
    }
}

TEST_F(MonitorWindowTest, RecordsAddedOnAnotherThreadGetTheirWindowOnTheMonitorsThread)
{
    _dword graph = 0, list = 0;
    std::thread other([&]() {
        graph = mMonitor->AddGraphRecord(L"net");
        list = MakeList();
        mMonitor->AddListRow(list, L"x|1");
        mMonitor->UpdateRecord(list);
    });
    // This thread pumps nothing while it joins, so the calls on the other thread must return
    // without waiting for the monitor's thread. Their windows appear only in PumpUntil below.
    other.join();
    ASSERT_TRUE(TestSupport::PumpUntil([&]() { return RecordWindow(list) != nullptr && ItemCount(list) == 1; },
        _WAIT_MS));
    ASSERT_NE(nullptr, RecordWindow(graph));
    EXPECT_EQ(::GetCurrentThreadId(), ::GetWindowThreadProcessId(RecordWindow(graph), nullptr));
    // Windows lets only the thread that created a window destroy it, so the removal too is
    // finished by pumping here.
    std::thread remover([&]() { mMonitor->RemoveRecord(graph); });
    remover.join();
    EXPECT_TRUE(TestSupport::PumpUntil([&]() { return RecordWindow(graph) == nullptr; }, _WAIT_MS));
}

TEST_F(MonitorWindowTest, TimerRunsRefreshRoutinesOnTheMonitorsThreadAndSelectionRunsThem)
{
    const _dword id = mMonitor->AddGraphRecord(L"g");
    sCallbackId = 0;
    ASSERT_TRUE(mMonitor->SetRecordCallback(id, RecordRefresh));
    int data = 5;
    ASSERT_TRUE(mMonitor->SetRecordData(id, &data));
    EXPECT_EQ(&data, mMonitor->GetRecordData(id));
    // The message is posted, not sent, so it waits in the queue of the frame's thread until
    // PumpUntil dispatches it.
    std::thread other([&]() { ::PostMessageW(Frame(), WM_TIMER, MonitorWindow::_REFRESH_TIMER, 0); });
    other.join();
    ASSERT_TRUE(TestSupport::PumpUntil([&]() { return sCallbackId == id; }, _WAIT_MS));
    EXPECT_EQ(::GetCurrentThreadId(), sCallbackThread);
    sCallbackId = 0;
    // The record is already current, yet selecting it runs the routine, and does so before the
    // call returns.
    mMonitor->SelectRecord(id);
    EXPECT_EQ(id, sCallbackId);
}

TEST_F(MonitorWindowTest, PictureOfAGraphWithValues)
{
    const _dword id = mMonitor->AddGraphRecord(L" Resource ");
    const _dword colors[] = { 0xFF0000FF, 0xFF8B0000, 0xFF008B00, 0xFFFFA500 };
    const _char* names[] = { L"Search", L"IOC", L"IOR", L"IOW" };
    for (_dword k = 0; k < 4; k++)
        mMonitor->SetGraphSeries(id, k, colors[k], names[k]);
    for (_dword sample = 0; sample < 150; sample++)
        for (_dword k = 0; k < 4; k++)
            mMonitor->AddGraphValue(k, id, (_dword) (300 + 250 * sin(sample / (8.0 + 3 * k) + k)));
    MakeList();
    ::SetWindowPos(Frame(), HWND_TOP, 0, 0, 760, 420, SWP_NOMOVE);
    mMonitor->Show();
    // Painting happens through messages, so they have to be handled before the picture is taken.
    TestSupport::PumpWaitingMessages();
    EXPECT_TRUE(TestSupport::TakeScreenPicture(TestSupport::PicturePath(L"monitor-graph.png").c_str()));
}

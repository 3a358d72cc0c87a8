// The resource manager's monitor panel: the graph " Resource " with its four
// series, fed at each refresh with the operations since the last one.
#include "ResourceManagerFixture.h"

#include "Common/MonitorWindow.h"

#include <gtest/gtest.h>
#include <windows.h>

using Tessik::MonitorWindow;

namespace
{

class ResourceMonitorTest : public StorageTest::ResourceManagerFixture
{
protected:
    ResourceMonitorTest() : mMonitor(MonitorWindow::Create(L"Monitor")) {}
    // The manager is reset before the monitor is released because it takes its panel off the
    // window as it ends, so the window must still exist. Where a test has already reset it, the
    // second reset does nothing.
    ~ResourceMonitorTest() override
    {
        mManager.reset();
        mMonitor->Release();
    }

    // SendMessageW returns only after the window procedure has handled the message, so the new
    // sample can be read at once, without waiting for a real timer tick.
    void Refresh()
    {
        ::SendMessageW(static_cast<HWND>(mMonitor->GetWindowHandle()), WM_TIMER, MonitorWindow::_REFRESH_TIMER, 0);
    }
    HWND Panel(_dword id) { return ::GetDlgItem(static_cast<HWND>(mMonitor->GetWindowHandle()), (int) id); }

    MonitorWindow* mMonitor;
};

}

TEST_F(ResourceMonitorTest, ThePanelShowsTheOperationsOfEachIntervalAndThenZero)
{
    Put(L"data\\a.txt", "alpha");
    Mount(L"data", L"data");
    mManager->SetMonitorWindow(mMonitor);
    // The id returned here serves both as the panel's control id for GetDlgItem and as the key for
    // reading its graph values.
    const _dword panel = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, panel);
    ASSERT_NE(nullptr, Panel(panel));
    for (int i = 0; i < 3; i++)
        ASSERT_EQ("alpha", Load(L"data\\a.txt"));
    Refresh();
    EXPECT_GE(mMonitor->GetGraphValue(0, panel, 0), 3u) << "every load dispatches";
    Refresh();
    // Sample 0 is the newest: three loads give at least 3 there, then an idle interval puts 0 in
    // it and shifts the earlier value to sample 1.
    EXPECT_EQ(0u, mMonitor->GetGraphValue(0, panel, 0)) << "the counts start again at each refresh";
    EXPECT_GE(mMonitor->GetGraphValue(0, panel, 1), 3u) << "the earlier value moved one sample older";
}

TEST_F(ResourceMonitorTest, NullAndTheManagersEndRemoveThePanel)
{
    mManager->SetMonitorWindow(mMonitor);
    const _dword first = mMonitor->GetCurrentRecord();
    mManager->SetMonitorWindow(nullptr);
    EXPECT_EQ(0u, mMonitor->GetCurrentRecord());
    EXPECT_EQ(nullptr, Panel(first));
    mManager->SetMonitorWindow(mMonitor);
    const _dword second = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, second);
    mManager.reset();
    EXPECT_EQ(nullptr, Panel(second));
    EXPECT_FALSE(mMonitor->SetGraphLines(second));
}

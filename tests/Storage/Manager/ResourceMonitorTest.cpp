// The storage monitor panels: the resource manager's graph " Resource " of
// the operations since the last refresh, and the resource cache's graph
// " Cache " of its objects, their size, hits and misses.
#include "tests/Storage/Support/ResourceManagerFixture.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Storage/Cache/ResourceCache.h"

#include <gtest/gtest.h>
#include <windows.h>

using Tessik::MonitorWindow;

namespace
{

// Drives the monitor panels of the manager and the cache through a real monitor window. Each test
// hands the window to the object under test, takes the id of the new panel from GetCurrentRecord
// and reads the graph by line, panel and age of the sample. Refresh adds a sample: age 0 is the
// newest, and a second refresh moves that value to age 1.
class ResourceMonitorTest : public StorageTest::ResourceManagerFixture
{
protected:
    ResourceMonitorTest() : mMonitor(MonitorWindow::Create(L"Monitor")) {}
    ~ResourceMonitorTest() override
    {
        // The manager must end first: its end removes its panel from the window, which is released
        // right after.
        mManager.reset();
        mMonitor->Release();
    }

    // SendMessageW returns only once the window has handled the message, so a test can read the
    // new sample on the next line without waiting for a timer.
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
    const _dword panel = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, panel);
    ASSERT_NE(nullptr, Panel(panel));
    for (int i = 0; i < 3; i++)
        ASSERT_EQ("alpha", Load(L"data\\a.txt"));
    Refresh();
    EXPECT_GE(mMonitor->GetGraphValue(0, panel, 0), 3u) << "every load dispatches";
    Refresh();
    EXPECT_EQ(0u, mMonitor->GetGraphValue(0, panel, 0)) << "the counts start again at each refresh";
    EXPECT_GE(mMonitor->GetGraphValue(0, panel, 1), 3u) << "the earlier value moved one sample older";
}

TEST_F(ResourceMonitorTest, NullAndTheManagersEndRemoveThePanel)
{
    mManager->SetMonitorWindow(mMonitor);
    const _dword first = mMonitor->GetCurrentRecord();
    mManager->SetMonitorWindow(nullptr);
    EXPECT_EQ(0u, mMonitor->GetCurrentRecord());
    // The panel is a child window with its record id as control id, so a null handle shows that
    // the child itself is gone.
    EXPECT_EQ(nullptr, Panel(first));
    mManager->SetMonitorWindow(mMonitor);
    const _dword second = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, second);
    mManager.reset();
    EXPECT_EQ(nullptr, Panel(second));
    EXPECT_FALSE(mMonitor->SetGraphLines(second));
}

namespace
{

// The cached objects are locals of the test, so there is nothing to free.
int KeepObject(void*, _dword, _dword)
{
    return 1;
}

}

TEST_F(ResourceMonitorTest, TheCachePanelShowsObjectsSizeHitsAndMissesAndTakesOnlyTheFirstWindow)
{
    std::unique_ptr<Tessik::ResourceCache> cache(new Tessik::ResourceCache(*mManager, mManager->GetLock()));
    int a = 0, b = 0;
    // The sizes add up to 4 MiB and 5 bytes; the graph shows whole MiB rounded down, hence 4
    // below.
    cache->AddObject(L"a.png", &a, &KeepObject, 3 * 1048576 + 5);
    cache->AddObject(L"b.png", &b, &KeepObject, 1048576);
    cache->SetMonitorWindow(mMonitor);
    const _dword panel = mMonitor->GetCurrentRecord();
    ASSERT_NE(0u, panel);
    MonitorWindow* second = MonitorWindow::Create(L"Second");
    cache->SetMonitorWindow(second);
    EXPECT_EQ(0u, second->GetCurrentRecord()) << "only the first window is taken";
    second->Release();
    // Two queries of a.png and one of b.png make 3 hits; the two unknown names make 2 misses.
    const wchar_t* queries[] = { L"a.png", L"a.png", L"b.png", L"none.png", L"other.png" };
    for (const wchar_t* query : queries)
        cache->QueryObject(query, nullptr);
    Refresh();
    struct Series { _dword mIndex; _dword mValue; const char* mName; } series[] = {
        { 0, 2, "CacheNum" }, { 1, 4, "CacheSize (MiB)" }, { 2, 3, "CacheHit" }, { 3, 2, "CacheMiss" },
    };
    for (const Series& s : series)
        EXPECT_EQ(s.mValue, mMonitor->GetGraphValue(s.mIndex, panel, 0)) << s.mName;
    Refresh();
    EXPECT_EQ(0u, mMonitor->GetGraphValue(2, panel, 0)) << "hits start again";
    EXPECT_EQ(0u, mMonitor->GetGraphValue(3, panel, 0)) << "misses start again";
    cache.reset();
    EXPECT_EQ(nullptr, Panel(panel)) << "the panel goes with the cache";
}

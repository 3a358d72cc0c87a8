// The resource manager's monitor panel: a graph " Resource " of the storage
// operations dispatched and the opens, reads and writes between refreshes.
#include "Source/Storage/Manager/ResourceManager.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

namespace
{

// In the order of the interval counts.
const MonitorSeries sSeries[ResourceIOCounter::_INTERVAL_NUMBER] = {
    { 0xFF0000FF, L"Search" },
    { 0xFF8B0000, L"IOC" },
    { 0xFF008B00, L"IOR" },
    { 0xFFFFA500, L"IOW" },
};

}

void ResourceManager::SetMonitorWindow(MonitorWindow* window)
{
    ScopedLock lock(mLock);
    if (mMonitor != _null)
        mMonitor->RemoveRecord(mMonitorPanel);
    mMonitor = window;
    mMonitorPanel = 0;
    if (window == _null)
        return;
    mMonitorPanel = window->AddGraphPanel(L" Resource ", sSeries, ResourceIOCounter::_INTERVAL_NUMBER, this, OnMonitorRefresh);
}

void ResourceManager::OnMonitorRefresh(MonitorWindow& monitor, _dword panel)
{
    ResourceManager* manager = static_cast<ResourceManager*>(monitor.GetRecordData(panel));
    if (manager == _null)
        return;
    _dword counts[ResourceIOCounter::_INTERVAL_NUMBER];
    manager->mCounter.TakeInterval(counts);
    for (_dword k = 0; k < ResourceIOCounter::_INTERVAL_NUMBER; k++)
        monitor.AddGraphValue(k, panel, counts[k]);
    monitor.UpdateRecord(panel);
}

}

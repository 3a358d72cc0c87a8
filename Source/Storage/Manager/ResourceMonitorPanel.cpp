/*
 * Draws the I/O counter's interval counts as a graph. ShowIn registers the panel with a window,
 * passing this object as the record data; the window later calls the static OnRefresh, which gets
 * the object back from that data and pushes one value to each series.
 */
#include "Source/Storage/Manager/ResourceMonitorPanel.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Storage/Manager/ResourceIOCounter.h"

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

ResourceMonitorPanel::ResourceMonitorPanel(ResourceIOCounter& counter) : mCounter(counter), mWindow(_null), mPanel(0)
{
}

void ResourceMonitorPanel::ShowIn(MonitorWindow* window)
{
    // The old panel must go while mWindow and mPanel still belong together, since both are
    // overwritten next.
    if (mWindow != _null)
        mWindow->RemoveRecord(mPanel);
    mWindow = window;
    mPanel = 0;
    if (window == _null)
        return;
    mPanel = window->AddGraphPanel(L" Resource ", sSeries, ResourceIOCounter::_INTERVAL_NUMBER, this, OnRefresh);
}

void ResourceMonitorPanel::OnRefresh(MonitorWindow& monitor, _dword panel)
{
    ResourceMonitorPanel* shown = static_cast<ResourceMonitorPanel*>(monitor.GetRecordData(panel));
    if (shown == _null)
        return;
    _dword counts[ResourceIOCounter::_INTERVAL_NUMBER];
    shown->mCounter.TakeInterval(counts);
    // The index k picks both the count and the series, so sSeries must keep the order of the
    // counts.
    for (_dword k = 0; k < ResourceIOCounter::_INTERVAL_NUMBER; k++)
        monitor.AddGraphValue(k, panel, counts[k]);
    monitor.UpdateRecord(panel);
}

}

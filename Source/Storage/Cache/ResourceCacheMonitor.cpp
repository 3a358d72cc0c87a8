// The resource cache's monitor panel: a graph " Cache " of the cached
// objects, their size and the hits and misses between refreshes.
#include "Source/Storage/Cache/ResourceCache.h"

#include "Source/Common/Monitor/MonitorWindow.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

namespace
{

enum
{
    _SERIES_NUMBER = 4,
    _SIZE_UNIT = 1048576,
};

// The order must match values in OnMonitorRefresh, which are sent by index.
const MonitorSeries sSeries[_SERIES_NUMBER] = {
    { 0xFF0000FF, L"CacheNum" },
    { 0xFF8B0000, L"CacheSize" },
    { 0xFF008B00, L"CacheHit" },
    { 0xFFFFA500, L"CacheMiss" },
};

}

// Only the first window is taken.
void ResourceCache::SetMonitorWindow(MonitorWindow* window)
{
    ScopedLock lock(mLock);
    if (mMonitor != _null || window == _null)
        return;
    mMonitor = window;
    // Passing this lets the static OnMonitorRefresh find the cache again through GetRecordData.
    mMonitorPanel = window->AddGraphPanel(L" Cache ", sSeries, _SERIES_NUMBER, this, OnMonitorRefresh);
}

void ResourceCache::OnMonitorRefresh(MonitorWindow& monitor, _dword panel)
{
    ResourceCache* cache = static_cast<ResourceCache*>(monitor.GetRecordData(panel));
    if (cache == _null)
        return;
    _dword values[_SERIES_NUMBER];
    {
        // Counts are copied and restarted under one lock, so no lookup falls between two
        // refreshes; the monitor is called after its release.
        ScopedLock lock(cache->mLock);
        values[0] = cache->mObjects.Number();
        // Whole units only: 1572864 bytes show as 1.
        values[1] = cache->mObjectBytes / _SIZE_UNIT;
        values[2] = cache->mIntervalHits;
        // 10 lookups with 7 hits leave 3 misses; a filter mismatch in QueryObject counts as a
        // miss.
        values[3] = cache->mIntervalLookups - cache->mIntervalHits;
        cache->mIntervalHits = 0;
        cache->mIntervalLookups = 0;
    }
    for (_dword k = 0; k < _SERIES_NUMBER; k++)
        monitor.AddGraphValue(k, panel, values[k]);
    monitor.UpdateRecord(panel);
}

}

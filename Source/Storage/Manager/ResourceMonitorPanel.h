// Tessik::ResourceMonitorPanel: the resource manager's graph panel
// " Resource " in a monitor window. Its four series are the interval counts
// of the manager's I/O counter (dispatched operations, opens, reads,
// writes), which each refresh of the panel takes and zeroes. Shown in at
// most one window at a time; used under the storage lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class MonitorWindow;
class ResourceIOCounter;

class ResourceMonitorPanel
{
public:
    explicit ResourceMonitorPanel(ResourceIOCounter& counter);

    // Leaves the window the panel was shown in and, unless window is null,
    // adds the panel to window.
    void ShowIn(MonitorWindow* window);

private:
    ResourceMonitorPanel(const ResourceMonitorPanel&) = delete;
    ResourceMonitorPanel& operator=(const ResourceMonitorPanel&) = delete;

    // The window's refresh of the panel: the interval counts become the
    // newest values of the four series.
    static void OnRefresh(MonitorWindow& monitor, _dword panel);

    ResourceIOCounter& mCounter;
    MonitorWindow* mWindow;
    _dword mPanel;
};

}

// The resource manager's monitor panel, shown in the window it is given.
#include "Source/Storage/Manager/ResourceManager.h"

#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

void ResourceManager::SetMonitorWindow(MonitorWindow* window)
{
    ScopedLock lock(mLock);
    mMonitorPanel.ShowIn(window);
}

}

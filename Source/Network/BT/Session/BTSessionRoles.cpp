// The task calls that other threads may make: queued to the network thread
// when a command queue owns the session, else run at once.
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Sessions/AsyncNetworkManager.h"

#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

_bool BTSession::PauseTask(_dword task)
{
    if (Queued(AsyncNetworkManager::_CODE_PAUSE_TASK, task, 0, _null, 0))
        return _true;
    ScopedLock lock(ManagerLock());
    return mTaskManager.PauseTask(task);
}

_bool BTSession::ResumeTask(_dword task)
{
    if (Queued(AsyncNetworkManager::_CODE_RESUME_TASK, task, 0, _null, 0))
        return _true;
    ScopedLock lock(ManagerLock());
    return mTaskManager.ResumeTask(task);
}

}

// The task calls that other threads may make: queued to the network thread
// when a command queue owns the session, else run at once.
#include "Network/BT/BTSession.h"
#include "Network/AsyncNetworkManager.h"

namespace Tessik
{

_bool BTSession::PauseTask(_dword task)
{
    return Queued(AsyncNetworkManager::_CODE_PAUSE_TASK, task, 0, _null, 0);
}

_bool BTSession::ResumeTask(_dword task)
{
    return Queued(AsyncNetworkManager::_CODE_RESUME_TASK, task, 0, _null, 0);
}

}

// Where the other roles of a BT session join it: the tracker role answers
// its clients, the peer exchange and the connection manager keep the peers,
// the share table and the upload manager serve files, and the task manager
// schedules and stores downloads. Until each is in place its entry does
// nothing and its queries answer 0.
#include "Network/BT/BTSession.h"
#include "Network/AsyncNetworkManager.h"

namespace Tessik
{

void BTSession::OnPeerExchange(_dword, _dword, const void*, _dword)
{
}

void BTSession::OnPeersResponse(_dword, const void*, _dword)
{
}

void BTSession::SendPeersRequest(_bool)
{
}

void BTSession::CompleteEmptyTask(BTTask&)
{
}

void BTSession::AcceptChunkData(BTTask&, const _byte*, _dword, _dword)
{
}

void BTSession::RequestChunks(_dword)
{
}

void BTSession::StartTask(BTTask&)
{
}

_dword BTSession::DownloadFile(const _char*, const MD5Code*, _dword, _dword, float**)
{
    return 0;
}

_dword BTSession::DownloadResource(const _char*, _dword, float**)
{
    return 0;
}

_bool BTSession::SetTaskName(_dword, const _char*)
{
    return _false;
}

_bool BTSession::PauseTask(_dword task)
{
    return Queued(AsyncNetworkManager::_CODE_PAUSE_TASK, task, 0, _null, 0);
}

_bool BTSession::ResumeTask(_dword task)
{
    return Queued(AsyncNetworkManager::_CODE_RESUME_TASK, task, 0, _null, 0);
}

void BTSession::LockTaskActivation()
{
}

_dword BTSession::UnlockTaskActivation()
{
    return 0;
}

void BTSession::ToggleMonitorWindow()
{
}

void BTSession::RefreshMonitorWindow()
{
}

}

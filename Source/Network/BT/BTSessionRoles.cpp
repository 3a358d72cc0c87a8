// Where the other roles of a BT session join it: the peer exchange fills the
// peer base, the share table and the upload manager serve files. Until each is in
// place its entry does nothing and its queries answer 0.
#include "Network/BT/BTSession.h"
#include "Network/AsyncNetworkManager.h"

namespace Tessik
{

void BTSession::OnFileDataReq(_dword, const void*, _dword)
{
}

void BTSession::OnPeerExchange(_dword, _dword, const void*, _dword)
{
}

void BTSession::OnPeersResponse(_dword, const void*, _dword)
{
}

void BTSession::SendPeersRequest(_bool)
{
}

_dword BTSession::ShareGameMainManifests(const _char*, const _char*)
{
    return 0;
}

_bool BTSession::ShareMountedFile(const _char*, const _char*)
{
    return _false;
}

_bool BTSession::ShareFile(const _char*, const _char*, const MD5Code*, _dword)
{
    return _false;
}

_bool BTSession::ShareResource(const _char*, const _char*)
{
    return _false;
}

_bool BTSession::ShareAllResources(const _char*, const _char*, _dword)
{
    return _false;
}

_bool BTSession::UnshareFile(const _char*, const MD5Code*, _dword)
{
    return _false;
}

_bool BTSession::UnshareResource(const _char*, _dword)
{
    return _false;
}

_bool BTSession::UnshareAllResources(const _char*, _dword)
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

_dword BTSession::GetSharedFileNumber()
{
    return 0;
}

_dword BTSession::GetSharerNumber(const MD5Code*)
{
    return 0;
}

_dword BTSession::GetSharer(const MD5Code*, _dword)
{
    return 0;
}

_dword BTSession::GetUploadStreamNumber()
{
    return 0;
}

}

// The BT downloader at its tracker link: logging in once connected, the
// tracker as NAT helper, measuring again after a loss or a failed connect,
// and the session's task callbacks relayed to the owner's.
#include "Source/Network/BT/Downloader/BTDownloader.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

// A tracker on this machine (loopback) names peers on this machine; any
// other tracker's loopback entries stay refused.
void BTDownloader::TrackerConnected(const Address& remote)
{
    {
        ScopedLock lock(mLock);
        mCurrentServer.Format(L"%s://%s", AddressText::SchemeOf(remote), AddressText(remote).Get());
    }
    static_cast<BTSession*>(mSession)->GetPeers().SetAllowLoopbackPeers((remote.mIP >> 24) == _LOOPBACK_NET);
    mSession->LoginAtTrackerAddress(BTSession::_DEFAULT_PROTOCOL_ID, _LOGIN_MODE_PEER);
    mManager.SetNATHelper(remote);
    if (mConnected != _null)
        mConnected(GetCurrentServer());
}

void BTDownloader::OnTrackerConnected(_dword session, const Address*, const Address* remote)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader != _null && remote != _null)
        downloader->TrackerConnected(*remote);
}

void BTDownloader::OnTrackerLost(_dword session, const Address*, const Address*)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    ScopedLock lock(downloader->mLock);
    downloader->PingAll();
}

void BTDownloader::OnTrackerConnectFailed(_dword session, const Address* remote)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    ScopedLock lock(downloader->mLock);
    if (remote != _null)
        Trace::Print(L"[BT] Connect to tracker server failed %s://%s\r\n", AddressText::SchemeOf(*remote), AddressText(*remote).Get());
    downloader->PingAll();
}

// Task activated: the download begins (or the file was found); relayed to
// the "downloaded" callbacks, which the interface names so.
void BTDownloader::OnTaskActivated(_dword session, const _char* name, const MD5Code* hash, _dword size, _dword mode,
                                   _dword task)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    FileTaskCallback relay =
        mode == BTTask::_MODE_BACKGROUND ? downloader->mBackgroundActivated : downloader->mActivated;
    if (relay != _null)
        relay(name, hash, size, task);
}

void BTDownloader::OnFileReady(_dword session, const _char* name, const MD5Code* hash, _dword size, _dword mode,
                               _dword task)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    FileTaskCallback relay = mode == BTTask::_MODE_BACKGROUND ? downloader->mBackgroundChecked : downloader->mChecked;
    if (relay != _null)
        relay(name, hash, size, task);
}

}

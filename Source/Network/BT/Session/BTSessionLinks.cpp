// The link events of a BT session: a link came up, went away, or could not
// be made, by link kind. Kind 1 belongs to the tracker role.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

void BTSession::OnConnectionCreated(_dword connection)
{
    switch (GetConnectionGroup(connection))
    {
    case _LINK_TRACKER_CLIENT:
        GetTrackerRole().OnLinkCreated(connection);
        break;
    case _LINK_TRACKER:
        OnTrackerConnected(connection);
        break;
    case _LINK_PEER_OUT:
    case _LINK_PEER_IN:
        OnPeerConnected(connection, GetConnectionGroup(connection));
        break;
    }
}

// A second tracker link is closed at once, without notification. The tasks'
// requests are repeated on the new link after the owner's callback.
void BTSession::OnTrackerConnected(_dword connection)
{
    if (GetGroupConnectionNumber(_LINK_TRACKER) > 1)
    {
        Close(connection, _false);
        return;
    }
    Address local, remote;
    GetLocalAddress(connection, local);
    GetRemoteAddress(connection, remote);
    Trace::PrintTime();
    Trace::Print(L"[BT] Tracker server connected %s://%s Latency %d(ms)\r\n", AddressText::SchemeOf(remote), AddressText(remote).Get(),
                 GetConnectionLatency(connection));
    if (mTrackerLink.GetUserName().Length() > 0)
    {
        const _dword size = BTMessageBuilder::BuildUserName(mSendBuffer, _SEND_BUFFER_SIZE, mTrackerLink.GetUserName());
        Send(connection, mSendBuffer, size);
    }
    if (mUserCallbacks.mTrackerConnected != _null)
        mUserCallbacks.mTrackerConnected(GetSessionID(), &local, &remote);
    // After the callback, which may log in: the tracker answers only clients
    // that did, and a request it dropped is not asked again.
    RepeatTrackerRequests();
    if (mOptions.IsDownloadFinished())
    {
        const _dword size = BTMessageBuilder::BuildDownloadFinish(mSendBuffer, _SEND_BUFFER_SIZE);
        Send(connection, mSendBuffer, size);
    }
}

void BTSession::OnPeerConnected(_dword connection, _dword kind)
{
    if (kind == _LINK_PEER_IN)
    {
        if (mTrackerLink.GetLoginMode() == 0)
        {
            Close(connection, _false);
            return;
        }
        if (mTrackerLink.GetLoginMode() > 1)
            SetTransferMode(connection, 1);
        if (!mPeers.OnIncomingConnected(connection))
            return;
    }
    else
        mPeers.OnOutgoingConnected(connection);
    SendPeersRequest(_true);
    AskNewPeer(connection);
}

void BTSession::OnConnectionDeleted(_dword connection)
{
    const _dword kind = GetConnectionGroup(connection);
    Address local, remote;
    GetLocalAddress(connection, local);
    GetRemoteAddress(connection, remote);
    if (kind == _LINK_TRACKER)
    {
        Trace::Print(L"[BT] Tracker server lost %s://%s Reason %s\r\n", AddressText::SchemeOf(remote), AddressText(remote).Get(),
                     GetCloseReasonText(connection));
        if (mUserCallbacks.mTrackerLost != _null)
            mUserCallbacks.mTrackerLost(GetSessionID(), &local, &remote);
        return;
    }
    if (kind == _LINK_TRACKER_CLIENT)
        GetTrackerRole().OnLinkDeleted(connection);
    if (kind != _LINK_PEER_OUT && kind != _LINK_PEER_IN)
        return;
    if (kind == _LINK_PEER_OUT)
        Trace::Print(L"[BT] Peer lost %s://%s ID(%d) Reason %s\r\n", AddressText::SchemeOf(remote), AddressText(remote).Get(), connection,
                     GetCloseReasonText(connection));
    mTaskManager.OnPeerLost(connection);
    mUploads.DropLinkRequests(connection);
    mPeers.OnLinkDeleted(connection, kind);
    if (kind == _LINK_PEER_OUT)
        Trace::Print(L"[BT] Leave OnDeleteConnectionCallback()\r\n");
}

void BTSession::OnConnectFailed(_dword connection)
{
    const _dword kind = GetConnectionGroup(connection);
    Address remote;
    GetRemoteAddress(connection, remote);
    if (kind == _LINK_TRACKER && mUserCallbacks.mTrackerConnectFailed != _null)
        mUserCallbacks.mTrackerConnectFailed(GetSessionID(), &remote);
    if (kind == _LINK_PEER_OUT)
        mPeers.OnConnectFailed(connection);
}

// The close sets its reason first and tells of the loss while the link is
// still in its group.
_bool BTSession::IsLinkGoing(_dword connection)
{
    return GetCloseReason(connection) != INetworkSession::_CLOSE_NONE;
}

BTPeerLink* BTSession::GetPeerLink(_dword connection)
{
    return mPeers.GetLink(connection);
}

void BTSession::SendPeersRequest(_bool force)
{
    mPeers.SendPeersRequest(force, mMountPrefix);
}

}

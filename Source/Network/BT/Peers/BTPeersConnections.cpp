// The connection manager of a client: dialling known peers and seeders, the
// passes that connect more of them or drop the slowest, forgetting stale
// request counts, and the expiry of the black list.
#include "Source/Network/BT/Peers/BTPeers.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Peers/BTLinkKind.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"
#include "Source/Network/BT/Peers/BTPeerTarget.h"
#include "Source/Network/BT/Peers/IBTPeerDemand.h"
#include "Source/Network/Sessions/NetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

const _dword _PEER_CONNECT_TIMEOUT = 16000;

}

Address BTPeers::ChoosePeerTarget(const PeerEntry& entry)
{
    const _dword tracker = mLinks.GetGroupFirstConnection(BTLinkKind::_TRACKER);
    const _dword netmask = tracker != 0 ? mLinks.GetConnectionNetmask(tracker) : 0xFFFFFFFF;
    Address target;
    const _dword choice = BTPeerTarget::Choose(entry, mOwnEntry, netmask, target);
    if (choice == BTPeerTarget::_PRIVATE)
        Trace::Print(L"[P2P] Connect LAN use private address [(%s)(%s)])\r\n",
                     AddressText(entry.mPublic).Get(), AddressText(entry.mPrivate).Get());
    else if (choice == BTPeerTarget::_PRIVATE_REFUSED)
        Trace::PrintError(L"[P2P] Private address %s of a peer is outside the local network, not used\r\n",
                          AddressText(entry.mPrivate).Get());
    return target;
}

// Dials from the hosted peer-link address when the peer speaks its type
// (over UDP the links then share its socket), else from any; nothing
// without a hosted address.
_bool BTPeers::ConnectPeer(const PeerEntry& entry)
{
    Address hosted;
    if (!mLinks.GetHostAddress(BTLinkKind::_PEER_IN, hosted))
        return _false;
    const Address target = ChoosePeerTarget(entry);
    Trace::Print(L"[BT] Connecting to peer %s://%s\r\n", AddressText::SchemeOf(target), AddressText(target).Get());
    BTPeerLink* link = new BTPeerLink(entry.mPublic);
    const _dword userdata = reinterpret_cast<_dword>(link);
    const _bool fromhosted = hosted.mType == target.mType &&
                             mLinks.ConnectFrom(hosted, target, BTLinkKind::_PEER_OUT, userdata, entry.mRemoteSession);
    if (!fromhosted && !mLinks.Connect(target, BTLinkKind::_PEER_OUT, userdata, entry.mRemoteSession))
    {
        delete link;
        return _false;
    }
    mLinks.SetConnectingTimeout(mLinks.GetLastConnectionID(), _PEER_CONNECT_TIMEOUT);
    mBase.MarkConnecting(entry);
    return _true;
}

_dword BTPeers::GetPeerLinkNumber()
{
    return mLinks.GetGroupConnectionNumber(BTLinkKind::_PEER_OUT) +
           mLinks.GetGroupConnectionNumber(BTLinkKind::_PEER_IN);
}

void BTPeers::ConnectionManagerStep(_bool force)
{
    if (mBase.GetMode() != BTPeerBase::_MODE_CLIENT)
        return;
    const _dword now = Clock::GetTickCount();
    StepPeerSamples(now);
    if (GetPeerLinkNumber() < _MAX_PEER_LINKS && mDemand.GetTaskNumber() > 0)
        ConnectPass(now, force);
    else
        DropPass(now);
}

// Once a second the peers' samples move on; every 10 s links asked for much
// that got no request for long forget it; every 300 s the miss counts.
void BTPeers::StepPeerSamples(_dword now)
{
    if (!mClocks.TakeSampleStep(now))
        return;
    mBase.ShiftSamples();
    const _bool requests = mClocks.TakeRequestsForget(now);
    const _bool misses = mClocks.TakeMissesForget(now);
    const _dword kinds[] = { BTLinkKind::_PEER_IN, BTLinkKind::_PEER_OUT };
    for (_dword kind : kinds)
        for (_dword cid = mLinks.GetGroupFirstConnection(kind); cid != 0; cid = mLinks.GetGroupNextConnection(cid))
            if (BTPeerLink* link = GetLink(cid))
                ForgetStaleCounts(*link, kind, now, requests, misses);
}

void BTPeers::ForgetStaleCounts(BTPeerLink& link, _dword kind, _dword now, _bool requests, _bool misses)
{
    const _dword quiet = kind == BTLinkKind::_PEER_IN ? 60 : 30;
    if (requests && now / 1000 - link.mLastRequestTime > quiet &&
        link.mRequestedBytes > BTPeerLink::_MORE_REQUESTS_BELOW)
        link.ForgetRequests();
    if (misses)
        link.mMissCount = 0;
}

_dword BTPeers::GetConnectPassPeriod()
{
    const _dword links = GetPeerLinkNumber();
    return links < 5 ? 8000 : links < 32 ? 60000 : 240000;
}

// The peers to dial are chosen under the base's lock and dialled after it:
// a failed dial may change the records at once.
void BTPeers::ConnectPass(_dword now, _bool force)
{
    if (!mClocks.TakeConnectPass(now, GetConnectPassPeriod(), force))
        return;
    Array<PeerEntry> targets(20, 10);
    mBase.CollectConnectTargets(mOwnEntry.mPublic.mIP, mDemand.GetTaskNumber() >= 2, targets);
    for (_dword i = 0; i < targets.Number(); i++)
        ConnectPeer(targets[i]);
}

}

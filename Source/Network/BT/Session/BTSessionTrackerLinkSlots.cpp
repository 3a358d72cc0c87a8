// The IBTSession slots of the tracker link and the hosting: connecting to a
// tracker, logging in (hosting the peer links at the first login, keeping
// them at the next), logging out, the user name and file searches.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Messages/BTFileKey.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sockets/AddressParser.h"

namespace Tessik
{

_bool BTSession::SendToTracker(const void* message, _dword length)
{
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    return tracker != 0 && length != 0 && Send(tracker, message, length);
}

_bool BTSession::IsTrackerHosting()
{
    Address address;
    return GetHostAddress(_LINK_TRACKER_CLIENT, address);
}

_bool BTSession::HostTracker(_dword protocolid, const Address* address)
{
    ScopedLock lock(ManagerLock());
    if (address == _null)
        return _false;
    mPeers.GetBase().SetServerMode();
    mProtocolID = protocolid != 0 ? protocolid : (_dword) _DEFAULT_PROTOCOL_ID;
    const Address tcp = { 0, Address::_TYPE_TCP, address->mPort };
    const Address udp = { 0, Address::_TYPE_UDP, address->mPort };
    const _bool hostedtcp = Host(tcp, _LINK_TRACKER_CLIENT);
    const _bool hostedudp = Host(udp, _LINK_TRACKER_CLIENT);
    return hostedtcp && hostedudp;
}

void BTSession::StopTracker()
{
    ScopedLock lock(ManagerLock());
    StopHost(_LINK_TRACKER_CLIENT);
    mUploads.Clear();
    GetTrackerRole().Stop();
}

void BTSession::UnhostTracker(const Address* address)
{
    ScopedLock lock(ManagerLock());
    if (address == _null)
        return;
    Address tcp = *address, udp = *address;
    tcp.mType = Address::_TYPE_TCP;
    udp.mType = Address::_TYPE_UDP;
    StopHostAddress(tcp);
    StopHostAddress(udp);
}

_bool BTSession::IsPeerHosting()
{
    ScopedLock lock(ManagerLock());
    Address address;
    return GetHostAddress(_LINK_PEER_IN, address);
}

_bool BTSession::Login(_dword protocolid, _dword mode, const Address* address)
{
    ScopedLock lock(ManagerLock());
    if (address == _null)
        return _false;
    mProtocolID = protocolid != 0 ? protocolid : (_dword) _DEFAULT_PROTOCOL_ID;
    mTrackerLink.SetLoginMode(mode);
    Address announced = *address;
    if (announced.mIP == 0)
        announced.mIP = AddressParser::GetLocalIPv4(0);
    if (mode != 0 && !KeepOrHostPeerLinks(*address, mode, announced))
        return _false;
    const _dword size =
        BTMessageBuilder::BuildLogin(mSendBuffer, _SEND_BUFFER_SIZE, mProtocolID, mode, announced, GetSessionID());
    return SendToTracker(mSendBuffer, size);
}

// A login of the role whose login hosted the peer links keeps them and
// announces them as that login did: a tracker that came back, or another
// one, answers only a client that logged in on its link, and learns where
// this session takes its peers. Peer links hosted otherwise refuse the login.
_bool BTSession::KeepOrHostPeerLinks(const Address& address, _dword mode, Address& announced)
{
    Address hosted;
    if (GetHostAddress(_LINK_PEER_IN, hosted))
        return mTrackerLink.FindHostingLogin(mode, announced);
    if (!HostPeerLinks(address, mode))
        return _false;
    mTrackerLink.KeepHostingLogin(mode, announced);
    return _true;
}

// A seeder hosts its peer links over TCP and UDP at the address; an ordinary
// peer one socket of the address's type at its tracker link's local IPv4
// address, and takes the default upload budget when it has none.
_bool BTSession::HostPeerLinks(const Address& address, _dword mode)
{
    if (mode == 1)
    {
        mPeers.GetBase().SetServerMode();
        Address tcp = address, udp = address;
        tcp.mType = Address::_TYPE_TCP;
        udp.mType = Address::_TYPE_UDP;
        if (!Host(tcp, _LINK_PEER_IN) || !Host(udp, _LINK_PEER_IN))
            return _false;
        mOptions.ServeUnchecked();
        mBudgets.SetUpload(_BUDGET_UNLIMITED);
        return _true;
    }
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    if (tracker == 0)
        return _false;
    Address local;
    GetLocalAddress(tracker, local);
    Address peer = address;
    peer.mIP = local.mIP;
    if (!Host(peer, _LINK_PEER_IN))
        return _false;
    mBudgets.LimitUnlimitedUpload(_DEFAULT_PEER_UPLOAD);
    return _true;
}

_bool BTSession::LoginAtTrackerAddress(_dword protocolid, _dword mode)
{
    ScopedLock lock(ManagerLock());
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    if (tracker == 0)
        return _false;
    Address local;
    GetLocalAddress(tracker, local);
    return Login(protocolid, mode, &local);
}

void BTSession::Logout()
{
    ScopedLock lock(ManagerLock());
    StopHost(_LINK_PEER_IN);
    mTrackerLink.ForgetHostingLogin();
    _byte message[sizeof(BTHeader)];
    const _dword size = BTMessageBuilder::BuildEmpty(message, sizeof(message), BTMessage::_ID_LOGOUT);
    SendGroupNow(_LINK_TRACKER, 0, message, size);
}

_bool BTSession::IsTrackerConnected()
{
    ScopedLock lock(ManagerLock());
    return GetGroupConnectionNumber(_LINK_TRACKER) > 0;
}

_bool BTSession::ConnectTrackerFrom(const Address* local, const Address* remote, _dword remotesession)
{
    ScopedLock lock(ManagerLock());
    return local != _null && remote != _null && ConnectFrom(*local, *remote, _LINK_TRACKER, 0, remotesession);
}

_bool BTSession::ConnectTracker(const Address* remote, _dword remotesession)
{
    ScopedLock lock(ManagerLock());
    return remote != _null && Connect(*remote, _LINK_TRACKER, 0, remotesession);
}

void BTSession::DisconnectTracker()
{
    ScopedLock lock(ManagerLock());
    CloseGroup(_LINK_TRACKER, _true);
}

_bool BTSession::SetUserName(const _char* name)
{
    ScopedLock lock(ManagerLock());
    mTrackerLink.SetUserName(name);
    Trace::Print(L"[BT] Login as %s\r\n", mTrackerLink.GetUserName().Text());
    if (GetGroupConnectionNumber(_LINK_TRACKER) == 0)
        return _true;
    const _dword size = BTMessageBuilder::BuildUserName(mSendBuffer, _SEND_BUFFER_SIZE, mTrackerLink.GetUserName());
    return SendToTracker(mSendBuffer, size);
}

_bool BTSession::SearchFile(const _char* name)
{
    ScopedLock lock(ManagerLock());
    const _dword size = BTMessageBuilder::BuildSearchFile(mSendBuffer, _SEND_BUFFER_SIZE, MakeFileKey(name));
    return SendToTracker(mSendBuffer, size);
}

String BTSession::MakeFileKey(StringPtr name) const
{
    return BTFileKey::MakeFileKey(mMountPrefix, name);
}

}

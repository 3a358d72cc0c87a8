// The handshake: the initiator's connect request (0x62), the acceptor's
// accept (0x63), the initiator's final accept, and what both sides do once
// connected.
#include "Source/Network/Connections/Connection.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

void StoreRemoteIDs(Connection& connection, _dword session, _dword id)
{
    connection.mRemoteSessionID = session;
    connection.mRemoteConnectionID = id;
}

}

_bool Connection::SendConnectRequest()
{
    _word flags = (mFlags & _FLAG_ASK_COMPRESS) ? Packet::_FLAG_ASK_COMPRESS : 0;
    if (GetProtocol() == _PROTOCOL_UDP)
        flags |= Packet::_FLAG_ORDERED_PING;
    ConnectPacket packet;
    PacketBuilder::BuildConnect(packet, mLocalSessionID, mLocalConnectionID, Clock::GetTickCount(), flags);
    return SendControl(&packet, sizeof(packet));
}

// The acceptor learns the initiator's ids and wishes and answers.
_bool Connection::ProcessConnectRequest(const ConnectPacket& packet)
{
    if (mPhase != INetworkSession::_PHASE_ACCEPTED)
        return _false;
    StoreRemoteIDs(*this, packet.mSenderSessionID, packet.mSenderConnectionID);
    mPhase = INetworkSession::_PHASE_ANSWERED;
    _word flags = 0;
    if (packet.mHeader.mFlags & Packet::_FLAG_ASK_COMPRESS)
    {
        mFlags |= _FLAG_COMPRESSED;
        flags |= Packet::_FLAG_GRANT_COMPRESS;
    }
    if (packet.mHeader.mFlags & Packet::_FLAG_ORDERED_PING)
    {
        mFlags |= _FLAG_ORDERED;
        flags |= Packet::_FLAG_ORDERED_PING;
    }
    AcceptPacket answer;
    PacketBuilder::BuildAccept(answer, mLocalSessionID, mLocalConnectionID, Clock::GetTickCount(),
                               packet.mSenderClock, TickcountToAnnounce(), flags);
    SendControl(&answer, sizeof(answer));
    return _true;
}

// An accept with session id 0 says the other side made no connection.
_bool Connection::ProcessAccept(const AcceptPacket& packet)
{
    const _bool requested = mPhase == INetworkSession::_PHASE_REQUESTED;
    if ((!requested && mPhase != INetworkSession::_PHASE_ANSWERED) || packet.mSenderSessionID == 0)
        return _false;
    StoreRemoteIDs(*this, packet.mSenderSessionID, packet.mSenderConnectionID);
    mLastPing = Clock::GetTickCount();
    if (requested)
        AnswerAccept(packet);
    return Establish(packet);
}

_bool Connection::AnswerAccept(const AcceptPacket& packet)
{
    AcceptPacket answer;
    PacketBuilder::BuildAccept(answer, mLocalSessionID, mLocalConnectionID, Clock::GetTickCount(),
                               packet.mSenderClock, 0, packet.mHeader.mFlags);
    return SendControl(&answer, sizeof(answer));
}

// Both sides, on the accept that completes the handshake: the negotiated
// options, the subnet test, the first latency, the streams, then the event.
_bool Connection::Establish(const AcceptPacket& packet)
{
    const _dword now = Clock::GetTickCount();
    mPhase = INetworkSession::_PHASE_CONNECTED;
    mLastReceive = now;
    if (packet.mHeader.mFlags & Packet::_FLAG_GRANT_COMPRESS)
        mFlags |= _FLAG_COMPRESSED;
    if (packet.mHeader.mFlags & Packet::_FLAG_ORDERED_PING)
        mFlags |= _FLAG_ORDERED;
    if (IsLocalPeer())
        mFlags |= _FLAG_LAN;
    mLatency = (int) ((now - mStartTime + 1) / 2);
    mContext.OnLatency(*this, _false);
    if (IsInitiator() && packet.mTickcount != 0)
        AdoptAcceptedTickcount(packet.mTickcount);
    if (IsCompressed() && !(mCompressor.Start() && mInflater.Start()))
        return _false;
    mContext.OnConnected(*this);
    return _true;
}

// The acceptor's tickcount plus the latency becomes this side's; a session
// out of tickcount mode reports the peer.
void Connection::AdoptAcceptedTickcount(_dword tickcount)
{
    if (mContext.IsTickcountMode())
        mContext.AdoptSessionTickcount(tickcount + (_dword) mLatency);
    else
        Trace::PrintError(L"[NK] Bad connection tickcount mode : %s (%d)\r\n", AddressText(mRemoteAddress).Get(),
                          tickcount);
}

// Local when both IPv4 addresses agree under the socket's netmask; this
// host's first address stands in for an unbound local address.
_bool Connection::IsLocalPeer() const
{
    const _dword local = mLocalAddress.mIP != 0 ? mLocalAddress.mIP : AddressParser::GetLocalIPv4(0);
    return (mRemoteAddress.mIP & mNetmask) == (local & mNetmask);
}

}

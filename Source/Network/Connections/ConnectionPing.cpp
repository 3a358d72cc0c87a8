// Ping, pong and the smoothed latency; the time-outs and close packets.
#include "Source/Network/Connections/Connection.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Packets/PacketBuilder.h"

namespace Tessik
{

namespace
{

const _dword _LATENCY_LIMIT = 0x7FFFFFFF;

}

_bool Connection::SendPing()
{
    PingPacket packet;
    PacketBuilder::BuildPing(packet, Clock::GetTickCount(), (_dword) mLatency);
    return SendControl(&packet, sizeof(packet));
}

// new = (old x 15 + sample) / 16; every new estimate is recorded and reported.
void Connection::AdoptLatency(_dword sample)
{
    const _qword old = mLatency < 0 ? sample : (_qword) mLatency;
    const _qword smoothed = (old * 15 + sample) >> 4;
    mLatency = (int) (smoothed > _LATENCY_LIMIT ? _LATENCY_LIMIT : smoothed);
    mContext.OnLatency(*this, _true);
}

// Only a whole 48-byte ping carries a latency worth adopting; every ping
// gets its pong.
_bool Connection::ProcessPing(const PingPacket& packet)
{
    if (mPhase != INetworkSession::_PHASE_CONNECTED)
        return _false;
    if (packet.mHeader.mPacketSize == sizeof(PingPacket))
        AdoptLatency(packet.mLatency);
    PongPacket answer;
    PacketBuilder::BuildPong(answer, packet.mSenderClock, IsInitiator() ? 0 : TickcountToAnnounce());
    SendControl(&answer, sizeof(answer));
    return _true;
}

// Half the round trip; an echoed clock that is not in the past gives 0. A
// pong outside the connected phase measures nothing. In tickcount mode the
// peer's tickcount plus the latency becomes the session's.
_bool Connection::ProcessPong(const PongPacket& packet)
{
    if (mPhase != INetworkSession::_PHASE_CONNECTED)
        return _true;
    const _dword now = Clock::GetTickCount();
    const _dword echoed = packet.mEchoedClock;
    AdoptLatency(echoed < now ? (now - echoed + 1) / 2 : 0);
    if (packet.mTickcount != 0 && mContext.IsTickcountMode())
        mContext.AdoptSessionTickcount(packet.mTickcount + (_dword) mLatency);
    return _true;
}

// Only the side that initiated the connection takes the peer's time-outs,
// and only a time-out that keeps the link watched and a defined mode. A
// time-out of -1 ("never") is ignored like 0 (it is above 0x7FFFFFFF): a peer
// may not switch off our time-out; the connection keeps its own.
_bool Connection::ProcessTimeouts(const TimeoutsPacket& packet)
{
    const _dword timeout = packet.mConnectedTimeout;
    const _dword mode = packet.mTransferMode;
    if (!IsInitiator() || timeout == 0 || timeout > (_dword) 0x7FFFFFFF || mode < 1 || mode > _TRANSFER_MODE_MAX)
    {
        Trace::PrintError(L"[NK] Time-outs packet ignored : timeout %u, mode %u\r\n", timeout, mode);
        return _true;
    }
    mConnectedTimeout = (int) timeout;
    mTransferMode = mode;
    return _true;
}

// A close packet ends a connected link: the packet is reported as not
// accepted so that the receive path closes the connection, as a remote close.
_bool Connection::ProcessClose()
{
    if (mPhase != INetworkSession::_PHASE_CONNECTED)
        return _false;
    mPhase = INetworkSession::_PHASE_CLOSE_REQUESTED;
    SetCloseReason(INetworkSession::_CLOSE_REMOTE);
    return _false;
}

}

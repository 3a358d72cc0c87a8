/*
 * Fills packet headers and the bodies of control packets in memory the caller owns. The control
 * builders go through Start, which zeroes the whole record and takes the size field from the
 * record's type, then write their own fields on top. Start therefore has to run before the other
 * assignments, and fields left unwritten, such as the mZero arrays, travel as 0.
 */
#include "Source/Network/Packets/PacketBuilder.h"

#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

namespace
{

// Zeroes a whole packet record and gives it the header of its own size.
template <typename Record>
void Start(Record& packet, _byte type)
{
    static_assert(sizeof(Record) % 4 == 0, "control packets are whole words");
    // InitHeader clears just the 24 header bytes, so the body has to be zeroed here; otherwise old
    // memory contents would be sent in the fields no builder writes.
    Memory::MemSet(&packet, 0, sizeof(Record));
    // For a ConnectPacket this puts 36 into the size field, 24 header bytes and 12 body bytes.
    PacketBuilder::InitHeader(packet.mHeader, type, (_word) sizeof(Record));
}

}

void PacketBuilder::InitHeader(Packet& header, _byte type, _word size)
{
    Memory::MemSet(&header, 0, sizeof(Packet));
    header.mVersion = Packet::_PACKET_VERSION;
    header.mMagicCode = type;
    header.mPacketSize = size;
}

void PacketBuilder::InitDataHeader(Packet& header, _byte frame, _word size)
{
    InitHeader(header, Packet::_TYPE_DATA, size);
    // Set after InitHeader, which would reset the framing flag to 0.
    header.mPacketFlag = frame;
}

void PacketBuilder::BuildConnect(ConnectPacket& packet, _dword session, _dword connection, _dword clock, _word flags)
{
    Start(packet, Packet::_TYPE_CONNECT);
    packet.mHeader.mFlags = flags;
    // The ids travel as 16 bits, so only the low half is kept: 0x12345 would go out as 0x2345.
    packet.mSenderSessionID = (_word) session;
    packet.mSenderConnectionID = (_word) connection;
    packet.mSenderClock = clock;
}

void PacketBuilder::BuildAccept(AcceptPacket& packet, _dword session, _dword connection, _dword clock, _dword echoed,
                                _dword tickcount, _word flags)
{
    Start(packet, Packet::_TYPE_ACCEPT);
    packet.mHeader.mFlags = flags;
    packet.mSenderSessionID = (_word) session;
    packet.mSenderConnectionID = (_word) connection;
    packet.mSenderClock = clock;
    packet.mEchoedClock = echoed;
    packet.mTickcount = tickcount;
}

void PacketBuilder::BuildClose(ClosePacket& packet)
{
    Start(packet, Packet::_TYPE_CLOSE);
}

void PacketBuilder::BuildTimeouts(TimeoutsPacket& packet, _dword connectedtimeout, _dword transfermode)
{
    Start(packet, Packet::_TYPE_TIMEOUTS);
    packet.mConnectedTimeout = connectedtimeout;
    packet.mTransferMode = transfermode;
}

void PacketBuilder::BuildPing(PingPacket& packet, _dword clock, _dword latency)
{
    Start(packet, Packet::_TYPE_PING);
    packet.mSenderClock = clock;
    packet.mLatency = latency;
}

void PacketBuilder::BuildPong(PongPacket& packet, _dword echoed, _dword tickcount)
{
    Start(packet, Packet::_TYPE_PONG);
    packet.mEchoedClock = echoed;
    packet.mTickcount = tickcount;
}

}

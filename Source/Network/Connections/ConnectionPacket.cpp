// The checks every received packet passes, in order, and the dispatch by type.
#include "Source/Network/Connections/Connection.h"

#include "Source/Network/Packets/PacketCheck.h"

namespace Tessik
{

namespace
{

// These are the types that HandlePacket dispatches; a new type must be added to both switches, or
// its packets are rejected.
_bool IsConnectionType(_dword type)
{
    switch (type)
    {
    case Packet::_TYPE_CONNECT:
    case Packet::_TYPE_ACCEPT:
    case Packet::_TYPE_CLOSE:
    case Packet::_TYPE_TIMEOUTS:
    case Packet::_TYPE_DATA:
    case Packet::_TYPE_PING:
    case Packet::_TYPE_PONG:
        return _true;
    default:
        return _false;
    }
}

}

_bool Connection::ProcessPacket(Packet* packet)
{
    return CheckHeader(*packet) && HandlePacket(packet);
}

// Phase, version, size, code, ids and type; then the body the type defines
// must be there before any of it is read.
_bool Connection::CheckHeader(const Packet& packet) const
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || packet.mVersion != Packet::_PACKET_VERSION)
        return _false;
    // The lower bound keeps ProcessDataPacket from going below zero when it subtracts the header
    // size to get the body length.
    if (packet.mPacketSize < sizeof(Packet) || packet.mPacketSize > mBufferManager.GetMaxPacketSize())
        return _false;
    // The packet carries 16 bits of code, so the wider member is cut to the same width.
    if (packet.mSecretCode != (_word) mSecretCode || packet.mSessionID != mLocalSessionID)
        return _false;
    // A packet may leave the connection id 0, but one that names a connection must name this one.
    if (packet.mConnectionID != 0 && packet.mConnectionID != mLocalConnectionID)
        return _false;
    // This has to pass before HandlePacket casts the packet to the larger structure of its type.
    return IsConnectionType(packet.mMagicCode) && PacketCheck::HasBody(packet);
}

_bool Connection::HandlePacket(Packet* packet)
{
    switch (packet->mMagicCode)
    {
    case Packet::_TYPE_CONNECT:  return ProcessConnectRequest(*reinterpret_cast<const ConnectPacket*>(packet));
    case Packet::_TYPE_ACCEPT:   return ProcessAccept(*reinterpret_cast<const AcceptPacket*>(packet));
    // This gives 0 even for a valid close, so that the caller ends the connection.
    case Packet::_TYPE_CLOSE:    return ProcessClose();
    case Packet::_TYPE_TIMEOUTS: return ProcessTimeouts(*reinterpret_cast<const TimeoutsPacket*>(packet));
    case Packet::_TYPE_DATA:     return ProcessDataPacket(packet);
    case Packet::_TYPE_PING:     return ProcessPing(*reinterpret_cast<const PingPacket*>(packet));
    case Packet::_TYPE_PONG:     return ProcessPong(*reinterpret_cast<const PongPacket*>(packet));
    default:                     return _false;
    }
}

}

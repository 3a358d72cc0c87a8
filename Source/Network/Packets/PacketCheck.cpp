/*
 * Decides whether received bytes may be read as a packet of their type. IsWellFormed tests in an
 * order where each step makes the next one possible: first enough bytes for a header, then the
 * header's own fields, then through HasBody the minimum for the type.
 */
#include "Source/Network/Packets/PacketCheck.h"

#include "Source/Network/Packets/NATHelperPackets.h"

namespace Tessik
{

_dword PacketCheck::GetMinimumSize(_dword type)
{
    switch (type)
    {
    case Packet::_TYPE_NEW_ADDRESS:    return sizeof(NewAddressPacket);
    // The trailing mZero is not required, so 32 of the 36 bytes are enough.
    case Packet::_TYPE_CONNECT:        return offsetof(ConnectPacket, mZero);
    case Packet::_TYPE_ACCEPT:         return sizeof(AcceptPacket);
    case Packet::_TYPE_CLOSE:          return sizeof(Packet);
    case Packet::_TYPE_TIMEOUTS:       return offsetof(TimeoutsPacket, mZero);
    case Packet::_TYPE_DATA:           return sizeof(Packet);
    // Only the clock is required: 28 bytes pass, and a handler cannot count on mLatency having
    // arrived.
    case Packet::_TYPE_PING:           return offsetof(PingPacket, mLatency);
    case Packet::_TYPE_PONG:           return offsetof(PongPacket, mZero);
    case Packet::_TYPE_ACK_ONLY:       return sizeof(Packet);
    default:                           return NATHelperPackets::GetSize(type);
    }
}

_bool PacketCheck::HasBody(const Packet& header)
{
    const _dword minimum = GetMinimumSize(header.mMagicCode);
    // An unknown type has minimum 0, which each size would cover, so it is refused explicitly.
    return minimum != 0 && header.mPacketSize >= minimum;
}

_bool PacketCheck::IsWellFormed(const void* data, _dword length)
{
    if (data == _null || length < sizeof(Packet))
        return _false;
    const Packet& header = *static_cast<const Packet*>(data);
    if (header.mVersion != Packet::_PACKET_VERSION)
        return _false;
    if (header.mPacketSize < sizeof(Packet) || header.mPacketSize > Packet::_MAX_PACKET_SIZE)
        return _false;
    // Fewer bytes than the size field claims are refused; surplus bytes after the packet are
    // accepted.
    if (header.mPacketSize > length)
        return _false;
    return HasBody(header);
}

}

/*
 * Fills the packets of a peer introduction and answers which types and sizes belong to the helper
 * protocol. Data flows from builder to builder: the request's session id, local Address and target
 * are copied into the introduction, which adds the request's sender, and the new-address notice is
 * then filled from the introduction alone. InitHeader comes first in each builder because it
 * clears the header, and with it a session id set earlier.
 */
#include "Source/Network/Packets/NATHelperPackets.h"

#include "Source/Network/Packets/PacketBuilder.h"

namespace Tessik
{

namespace
{

struct HelperType
{
    _dword mType;
    _dword mSize;
};

// Every packet type the helper code handles, with the bytes it must hold.
const HelperType sHelperTypes[] = {
    { Packet::_TYPE_NAT_KEEPALIVE, sizeof(Packet) },
    { Packet::_TYPE_NAT_INTRODUCE, sizeof(IntroduceMePacket) },
    { Packet::_TYPE_NAT_INTRODUCED, sizeof(IntroductionPacket) },
};

}

_bool NATHelperPackets::IsHelperType(_dword type)
{
    // No table entry has size 0, so 0 can stand for a type outside the table. The new-address type
    // 0x61 is such a type, although its packet is built here.
    return GetSize(type) != 0;
}

_dword NATHelperPackets::GetSize(_dword type)
{
    for (const HelperType& entry : sHelperTypes)
        if (entry.mType == type)
            return entry.mSize;
    return 0;
}

void NATHelperPackets::BuildKeepAlive(Packet& packet)
{
    PacketBuilder::InitHeader(packet, Packet::_TYPE_NAT_KEEPALIVE, sizeof(Packet));
}

void NATHelperPackets::BuildIntroduceMe(IntroduceMePacket& packet, _dword session, const Address& local,
                                        const Address& target)
{
    PacketBuilder::InitHeader(packet.mHeader, Packet::_TYPE_NAT_INTRODUCE, sizeof(packet));
    packet.mHeader.mSessionID = (_word) session;
    packet.mRequesterLocal = local;
    packet.mTarget = target;
}

void NATHelperPackets::BuildIntroduction(IntroductionPacket& packet, const IntroduceMePacket& request,
                                         const Address& sender)
{
    PacketBuilder::InitHeader(packet.mHeader, Packet::_TYPE_NAT_INTRODUCED, sizeof(packet));
    packet.mHeader.mSessionID = request.mHeader.mSessionID;
    packet.mRequesterLocal = request.mRequesterLocal;
    packet.mRequesterPublic = sender;
    packet.mTarget = request.mTarget;
}

void NATHelperPackets::BuildNewAddress(NewAddressPacket& packet, const IntroductionPacket& introduction)
{
    PacketBuilder::InitHeader(packet.mHeader, Packet::_TYPE_NEW_ADDRESS, sizeof(packet));
    packet.mHeader.mSessionID = introduction.mHeader.mSessionID;
    // The target Address as the requester wrote it into its request, carried unchanged through the
    // introduction.
    packet.mAddress = introduction.mTarget;
}

Address NATHelperPackets::GetAnswerAddress(const IntroductionPacket& introduction)
{
    // Only mIP is compared, so the two Addresses may differ in their other fields and still count
    // as one public host.
    if (introduction.mRequesterPublic.mIP == introduction.mTarget.mIP)
        return introduction.mRequesterLocal;
    return introduction.mRequesterPublic;
}

}

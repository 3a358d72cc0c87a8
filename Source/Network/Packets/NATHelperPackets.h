// Tessik::NATHelperPackets: the packets through which two peers behind
// address-translating routers are introduced to each other by a helper they
// both talk to: the keep-alive (0xE1) that holds a router mapping open, the
// request "introduce me" (0xE2) from the requester to the helper, the
// introduction (0xE3) from the helper to the target, and the new-address
// notice (0x61) from the target to the requester. Engine header with version
// 2, the type, the session id noted below and the size; all other header
// fields 0. Addresses travel as the 8-byte Tessik::Address. Stateless.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

#pragma pack(push, 1)

// 0xE2, to the helper; mSessionID is the requester's own session id.
struct IntroduceMePacket
{
    Packet mHeader;
    Address mRequesterLocal;   // the requester's bound Address
    Address mTarget;           // whom the requester wants to reach
};

// 0xE3, from the helper to the target; mSessionID copied from the 0xE2.
struct IntroductionPacket
{
    Packet mHeader;
    Address mRequesterLocal;
    Address mRequesterPublic;  // the 0xE2's sender as the helper saw it
    Address mTarget;
};

#pragma pack(pop)

static_assert(sizeof(IntroduceMePacket) == 40, "introduce-me is 40 bytes");
static_assert(sizeof(IntroductionPacket) == 48, "introduction is 48 bytes");
static_assert(offsetof(IntroductionPacket, mRequesterPublic) == 32 && offsetof(IntroductionPacket, mTarget) == 40,
              "introduction offsets");

class NATHelperPackets
{
public:
    // 1 for the types the helper code handles (0xE1 to 0xE3).
    static _bool IsHelperType(_dword type);
    // The bytes a received helper packet of type must hold; 0 for another type.
    // The one table of helper types and sizes: the datagram check and the
    // router ask here.
    static _dword GetSize(_dword type);

    static void BuildKeepAlive(Packet& packet);
    static void BuildIntroduceMe(IntroduceMePacket& packet, _dword session, const Address& local,
                                 const Address& target);
    // The helper's forward of request, which came from sender.
    static void BuildIntroduction(IntroductionPacket& packet, const IntroduceMePacket& request,
                                  const Address& sender);
    // The target's answer to an introduction.
    static void BuildNewAddress(NewAddressPacket& packet, const IntroductionPacket& introduction);
    // Where the target answers: the requester's public Address, or its local
    // one when both sides share the public IPv4 address.
    static Address GetAnswerAddress(const IntroductionPacket& introduction);
};

}

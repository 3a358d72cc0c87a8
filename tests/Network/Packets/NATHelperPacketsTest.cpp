// The NAT helper packets byte for byte, and where a target answers.
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Packets/NATHelperPackets.h"

#include <gtest/gtest.h>

using namespace UDPTest;
using Tessik::Address;
using Tessik::NATHelperPackets;

namespace
{

// Addresses as they travel: uint32 IPv4 (host order, little-endian), uint16
// type, uint16 port.
const Address _REQUESTER_LOCAL = { 0xC0A80105, Address::_TYPE_UDP, 4000 };   // 192.168.1.5:4000
const Address _REQUESTER_PUBLIC = { 0x51020304, Address::_TYPE_UDP, 61000 }; // 81.2.3.4:61000
const Address _TARGET = { 0x5E060708, Address::_TYPE_UDP, 5000 };            // 94.6.7.8:5000

// Multi-byte fields stand low byte first: the size 1800 is 0x0018 = 24, a bare header without a
// body.
const char* const _KEEPALIVE = "02 E1 00 00 0000 0000 0000 0000 00000000 00 00 1800 0000 0000";
// The size 2800 is 40: the 24-byte header and two addresses of 8 bytes, the requester's local one
// and the target. A00F is 0x0FA0 = port 4000.
const char* const _INTRODUCE_ME = "02 E2 00 00 0000 3412 0000 0000 00000000 00 00 2800 0000 0000"
                                  " 0501A8C0 0200 A00F  0807065E 0200 8813";
// The public address sits between the two of the request, which makes 48 bytes; 48EE is 0xEE48 =
// port 61000.
const char* const _INTRODUCTION = "02 E3 00 00 0000 3412 0000 0000 00000000 00 00 3000 0000 0000"
                                  " 0501A8C0 0200 A00F  04030251 0200 48EE  0807065E 0200 8813";
// Only the target address remains behind the header, so the size is 24 + 8 = 32.
const char* const _NEW_ADDRESS = "02 61 00 00 0000 3412 0000 0000 00000000 00 00 2000 0000 0000"
                                 " 0807065E 0200 8813";

}

// Each packet after the request is built from the one before it, so the id 0x1234 and the
// addresses must survive every step. Comparing sizeof bytes also catches padding and fields left
// unset.
TEST(NATHelperPackets, EveryPacketMatchesItsGoldenBytes)
{
    Tessik::Packet keepalive;
    NATHelperPackets::BuildKeepAlive(keepalive);
    EXPECT_EQ(Hex(_KEEPALIVE), Bytes(reinterpret_cast<const char*>(&keepalive), sizeof(keepalive)));
    Tessik::IntroduceMePacket request;
    NATHelperPackets::BuildIntroduceMe(request, 0x1234, _REQUESTER_LOCAL, _TARGET);
    EXPECT_EQ(Hex(_INTRODUCE_ME), Bytes(reinterpret_cast<const char*>(&request), sizeof(request)));
    Tessik::IntroductionPacket introduction;
    NATHelperPackets::BuildIntroduction(introduction, request, _REQUESTER_PUBLIC);
    EXPECT_EQ(Hex(_INTRODUCTION), Bytes(reinterpret_cast<const char*>(&introduction), sizeof(introduction)));
    Tessik::NewAddressPacket notice;
    NATHelperPackets::BuildNewAddress(notice, introduction);
    EXPECT_EQ(Hex(_NEW_ADDRESS), Bytes(reinterpret_cast<const char*>(&notice), sizeof(notice)));
}

TEST(NATHelperPackets, BehindTheSamePublicAddressTheTargetAnswersTheLocalAddress)
{
    Tessik::IntroduceMePacket request;
    NATHelperPackets::BuildIntroduceMe(request, 7, _REQUESTER_LOCAL, _TARGET);
    Tessik::IntroductionPacket introduction;
    NATHelperPackets::BuildIntroduction(introduction, request, _REQUESTER_PUBLIC);
    EXPECT_EQ(_REQUESTER_PUBLIC, NATHelperPackets::GetAnswerAddress(introduction));
    const Address samepublic = { _TARGET.mIP, Address::_TYPE_UDP, 62000 };
    NATHelperPackets::BuildIntroduction(introduction, request, samepublic);
    EXPECT_EQ(_REQUESTER_LOCAL, NATHelperPackets::GetAnswerAddress(introduction));
}

// A size of 0 means that the type is not a helper packet. 0xE0 and 0xE4 lie directly outside the
// range of the three known types.
TEST(NATHelperPackets, SizesAreKnownOnlyForHelperTypes)
{
    EXPECT_EQ(24u, NATHelperPackets::GetSize(0xE1));
    EXPECT_EQ(40u, NATHelperPackets::GetSize(0xE2));
    EXPECT_EQ(48u, NATHelperPackets::GetSize(0xE3));
    EXPECT_EQ(0u, NATHelperPackets::GetSize(0xE0));
    EXPECT_FALSE(NATHelperPackets::IsHelperType(0xE4));
    EXPECT_TRUE(NATHelperPackets::IsHelperType(0xE2));
}

// The destination guard that every network test runs under: connects and
// datagrams beyond 127.0.0.0/8 are refused and recorded instead of leaving,
// whichever path of the engine asks for them.
#include "tests/Network/Support/NetworkTestSupport.h"
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Faces/INetworkSession.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace NetworkTest;
using Tessik::Address;

namespace
{

Address Make(_dword ip, _word type, _word port)
{
    const Address address = { ip, type, port };
    return address;
}

class DestinationGuardTest : public ManagerTest
{
};

}

TEST_F(DestinationGuardTest, ForeignDestinationsAreRefusedAndRecordedInOrder)
{
    const Address viaRaw[] = {
        Make(0x0A000001, Address::_TYPE_TCP, 80),     // a private network
        Make(0xC0000207, Address::_TYPE_UDP, 5000),   // a documentation network
        Make(0x7EFFFFFF, Address::_TYPE_UDP, 9),      // just below loopback
        Make(0x80000000, Address::_TYPE_UDP, 9),      // just above it
        Make(0x00000000, Address::_TYPE_UDP, 9),      // 0.0.0.0: no host at all
    };
    DebugOutputCapture capture;
    Tessik::ITCPSocket* tcp = mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP));
    Tessik::IUDPSocket* udp = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    std::vector<Address> expected;
    for (const Address& each : viaRaw)
    {
        const bool sent = each.mType == Address::_TYPE_TCP ? tcp->Connect(each) : udp->SendTo(each, "x", 1);
        EXPECT_FALSE(sent) << each.mIP;
        expected.push_back(each);
    }
    // Sessions reach the network through the same layer.
    Tessik::INetworkSession* session = mManager->CreateSession(1, 4);
    const Address bySession = Make(0xCB007109, Address::_TYPE_TCP, 7000);
    session->Connect(bySession, 0, 0, 2);
    expected.push_back(bySession);
    EXPECT_TRUE(expected == TakeRefusedDestinations());
    EXPECT_TRUE(capture.Contains(L"[NK] Destination Outside Loopback Refused tcp://10.0.0.1:80\r\n"));
    mManager->ReleaseTCPSocket(&tcp);
    mManager->ReleaseUDPSocket(&udp);
}

TEST_F(DestinationGuardTest, EveryLoopbackDestinationGoesOut)
{
    UDPTest::PlainSocket peer;
    Tessik::IUDPSocket* udp = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    // 127.0.0.1 is the peer; 127.1.2.3 is loopback too, and nobody listens.
    EXPECT_TRUE(udp->SendTo(Make(0x7F010203, Address::_TYPE_UDP, peer.GetAddress().mPort), "elsewhere", 9));
    ASSERT_TRUE(udp->SendTo(peer.GetAddress(), "inside", 6));
    EXPECT_EQ("inside", peer.Receive());
    EXPECT_TRUE(TakeRefusedDestinations().empty());
    mManager->ReleaseUDPSocket(&udp);
}

// Reliable UDP between sessions over real sockets: a long stream through the
// lossy, reordering relay across the sequence wrap, and the NAT helper's keep-
// alives, sockets and introductions, with forged helper packets ignored.
#include "tests/Network/Support/SessionFixture.h"
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Connections/UDPConnection.h"
#include "Source/Network/Packets/NATHelperPackets.h"
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/UdpRelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace SessionTest;
using Tessik::Address;
using Tessik::NetworkOperation;
using Tessik::UDPConnection;
using UDPTest::PlainSocket;

namespace
{

const _dword _SERVER = 1;
const _dword _CLIENT = 2;
const _dword _TARGET = 3;

// Events of the second manager of a test.
struct OtherLog
{
    int mCreated = 0;
    std::vector<Bytes> mPackets;
};
OtherLog* sOther = nullptr;

void OnOtherCreated(_dword, _dword)
{
    sOther->mCreated++;
}

void OnOtherPacket(_dword, _dword, void* data, _dword length)
{
    sOther->mPackets.push_back(Bytes(static_cast<const char*>(data), length));
}

// Payload i of a stream: its size runs through 1 to 1256 bytes, and every
// 250th is a big packet; the content tells its index.
Bytes StreamPayload(size_t i)
{
    const size_t size = i % 250 == 249 ? 5000 : 1 + (i * 37) % 1256;
    Bytes payload(size, (char) ('a' + i % 26));
    const std::string index = std::to_string(i);
    payload.replace(0, std::min(index.size(), size), index.substr(0, size));
    return payload;
}

// A loopback address as the network trace lines show it.
std::wstring LoopbackText(const Address& address)
{
    EXPECT_EQ(0x7F000001u, address.mIP);
    return L"127.0.0.1:" + std::to_wstring(address.mPort);
}

class UDPSessionTest : public SessionFixture
{
protected:
    void TearDown() override
    {
        UDPConnection::SetInitialSequence(0);
        SessionFixture::TearDown();
    }

    // 1 when the manager never posted a datagram.
    bool NothingSent() const
    {
        return mManager->GetNetworkStatistic()->mOperations[NetworkOperation::_TYPE_UDP_SEND].mMaximal == 0;
    }
};

}

TEST_F(UDPSessionTest, ALongStreamCrossesALossyReorderingLinkIntactAndInOrder)
{
    UDPConnection::SetInitialSequence(65000);  // the stream wraps after 536 packets
    Tessik::NetworkSession* server = Create(_SERVER);
    Tessik::NetworkSession* client = Create(_CLIENT);
    const Address serveraddress = Host(*server, Address::_TYPE_UDP);
    const Address clientaddress = Host(*client, Address::_TYPE_UDP);
    TestSupport::UdpRelay relay;
    TestSupport::UdpRelay::Faults faults;
    faults.mLoss = 0.05;
    faults.mReorder = 0.05;
    faults.mSeed = 20261219;
    ASSERT_TRUE(relay.Start(clientaddress.mIP, clientaddress.mPort, serveraddress.mIP, serveraddress.mPort, faults));
    const Address relayaddress = NetworkTest::Loopback(Address::_TYPE_UDP, relay.Port());
    ASSERT_TRUE(client->ConnectFrom(clientaddress, relayaddress, 0, 0, _SERVER));
    // Lost packets come again only as the engine clock runs: every wait
    // moves it.
    const _dword cid = client->GetLastConnectionID();
    ASSERT_TRUE(WaitTicking([&] { return Log().mCreated.size() == 2; }));
    const _dword servercid = Log().mCreated[0].first == _SERVER ? Log().mCreated[0].second : Log().mCreated[1].second;
    const size_t count = 1000;
    for (size_t i = 0; i < count; i++)
    {
        const Bytes payload = StreamPayload(i);
        ASSERT_TRUE(client->SendNow(cid, payload.data(), (_dword) payload.size()));
    }
    const Bytes answer = "all received";
    ASSERT_TRUE(WaitTicking([&] { return Log().mPackets[Link(_SERVER, servercid)].size() >= count; }));
    ASSERT_TRUE(server->SendNow(servercid, answer.data(), (_dword) answer.size()));
    ASSERT_TRUE(WaitTicking([&] { return !Log().mPackets[Link(_CLIENT, cid)].empty(); }));
    const std::vector<Bytes> received = Packets(_SERVER, servercid);
    ASSERT_EQ(count, received.size());
    for (size_t i = 0; i < count; i++)
        ASSERT_EQ(StreamPayload(i), received[i]) << i;
    EXPECT_EQ(answer, Packets(_CLIENT, cid)[0]);
    const TestSupport::UdpRelay::Counters counters = relay.GetCounters();
    EXPECT_GT(counters.mDropped, 0u);
    EXPECT_GT(counters.mReordered, 0u);
    EXPECT_GT(mManager->GetNetworkStatistic()->mUDPResend.mNumber, 0u);
    EXPECT_TRUE(Log().mDeleted.empty());
}

// The tracker (the helper role) and the requester share this test's manager;
// the target runs in a second one behind its "router", a relay that lets
// only the helper's traffic in. The requester's own connect requests to the
// router's Address go nowhere; the introduction makes the target answer,
// and the requester connects to the Address the answer came from.
TEST_F(UDPSessionTest, TwoPeersMeetThroughTheHelperAndConnectWhereTheTargetAnswers)
{
    OtherLog other;
    sOther = &other;
    std::unique_ptr<Tessik::NetworkManager> targetside(new Tessik::NetworkManager());
    targetside->SetCreateConnectionCallback(OnOtherCreated, 0);
    targetside->SetReceivePacketCallback(OnOtherPacket, 0);
    Tessik::NetworkSession* tracker = Create(_SERVER);
    Tessik::NetworkSession* requester = Create(_CLIENT);
    const Address helper = Host(*tracker, Address::_TYPE_UDP);
    ASSERT_TRUE(mManager->OpenNATHelper(helper));
    mManager->SetNATHelper(helper);
    const Address requesteraddress = Host(*requester, Address::_TYPE_UDP);
    Tessik::INetworkSession* target = targetside->CreateSession(_TARGET, 4);
    ASSERT_NE(nullptr, target);
    Address targetaddress = NetworkTest::Loopback(Address::_TYPE_UDP);
    ASSERT_TRUE(target->Host(targetaddress, 0));
    ASSERT_TRUE(target->GetHostAddress(0, targetaddress));
    TestSupport::UdpRelay router;
    ASSERT_TRUE(router.Start(helper.mIP, helper.mPort, targetaddress.mIP, targetaddress.mPort,
                             TestSupport::UdpRelay::Faults()));
    const Address routeraddress = NetworkTest::Loopback(Address::_TYPE_UDP, router.Port());
    targetside->SetNATHelper(routeraddress);
    DebugOutputCapture capture;
    ASSERT_TRUE(requester->ConnectFrom(requesteraddress, routeraddress, 0, 0, _TARGET));
    const _dword cid = requester->GetLastConnectionID();
    ASSERT_TRUE(Wait([&] { return Log().mCreated.size() == 1; }));
    ASSERT_TRUE(NetworkTest::WaitUntil([&] { return other.mCreated == 1; }, targetside.get()));
    EXPECT_TRUE(capture.ContainsPart(L"[NK] Some one you want to join give you an new address " +
                                          LoopbackText(targetaddress) + L" => " + LoopbackText(routeraddress) +
                                          L"\r\n"));
    Address remote;
    requester->GetRemoteAddress(cid, remote);
    EXPECT_EQ(routeraddress, remote);
    const Bytes hello = "hello through the helper";
    ASSERT_TRUE(requester->SendNow(cid, hello.data(), (_dword) hello.size()));
    ASSERT_TRUE(NetworkTest::WaitUntil([&] { return !other.mPackets.empty(); }, targetside.get()));
    EXPECT_EQ(hello, other.mPackets[0]);
    targetside.reset();
    sOther = nullptr;
}

TEST_F(UDPSessionTest, KeepAlivesGoToTheHelperFromEveryHostedUDPSocketEveryTenSeconds)
{
    PlainSocket helper;
    Tessik::NetworkSession* first = Create(_SERVER);
    Tessik::NetworkSession* second = Create(_CLIENT);
    const Address firstaddress = Host(*first, Address::_TYPE_UDP);
    const Address sharedaddress = Host(*second, Address::_TYPE_UDP);
    ASSERT_TRUE(second->Host(firstaddress, 5));  // a second session on the same socket: one keep-alive
    Host(*first, Address::_TYPE_TCP, 7);         // TCP hosting sends none
    // The first round leaves at the next update, the next one ten seconds
    // later.
    mManager->SetNATHelper(helper.GetAddress());
    Tessik::Clock::AdvanceTestClock(1);
    std::vector<_word> expected = { firstaddress.mPort, sharedaddress.mPort };
    std::sort(expected.begin(), expected.end());
    for (int round = 0; round < 2; round++)
    {
        std::vector<_word> ports;
        for (int i = 0; i < 2; i++)
        {
            Address sender;
            EXPECT_EQ(UDPTest::Hex("02 E1 00 00 0000 0000 0000 0000 00000000 00 00 1800 0000 0000"),
                      helper.Receive(&sender));
            ports.push_back(sender.mPort);
        }
        std::sort(ports.begin(), ports.end());
        EXPECT_EQ(expected, ports) << round;
        Tessik::Clock::AdvanceTestClock(Tessik::NATHelper::_KEEPALIVE_INTERVAL);
    }
}

TEST_F(UDPSessionTest, WithoutAHostedUDPSocketOrAUsableHelperNoKeepAliveLeaves)
{
    PlainSocket helper;
    Tessik::NetworkSession* session = Create(_SERVER);
    Host(*session, Address::_TYPE_TCP);
    {
        DebugOutputCapture capture;
        mManager->SetNATHelper(NetworkTest::Loopback(Address::_TYPE_TCP, helper.GetAddress().mPort));
        EXPECT_FALSE(capture.ContainsPart(L"[NK] Using NAT Helper"));
    }
    EXPECT_EQ(0u, mManager->GetNATHelper().GetHelperAddress(Tessik::NATHelper::_NAT_HELPER).mType);
    mManager->SetNATHelper(helper.GetAddress());
    int updates = 0;
    static int* sUpdates;
    sUpdates = &updates;
    mManager->SetUpdateCallback([](_dword) { (*sUpdates)++; });
    Tessik::Clock::AdvanceTestClock(Tessik::NATHelper::_KEEPALIVE_INTERVAL);
    ASSERT_TRUE(WaitTicking([&] { return updates >= 2; }));
    mManager->SetUpdateCallback(nullptr);
    EXPECT_TRUE(NothingSent());
}

TEST_F(UDPSessionTest, OpeningTheHelperAgainLetsThePreviousSocketGo)
{
    Tessik::NetworkSession* session = Create(_SERVER);
    const Address hosted = Host(*session, Address::_TYPE_UDP);
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    const _dword before = sockets.Number();
    ASSERT_TRUE(mManager->OpenNATHelper(NetworkTest::Loopback(Address::_TYPE_UDP)));
    EXPECT_EQ(before + 1, sockets.Number());
    // The hosted socket is taken as it is; the helper's own one closes.
    ASSERT_TRUE(mManager->OpenNATHelper(hosted));
    EXPECT_EQ(before, sockets.Number());
    Tessik::ScopedLock lock(Lock());
    const _dword index = mManager->GetNATHelper().GetOpenSocket(Tessik::NATHelper::_NAT_HELPER);
    Tessik::SocketRecord* socket = sockets.GetSocket(index);
    ASSERT_NE(nullptr, socket);
    EXPECT_EQ(2u, socket->mRefCount);
    mManager->CloseNATHelper();
    EXPECT_EQ(1u, socket->mRefCount);
    EXPECT_EQ(before, sockets.Number());
    EXPECT_EQ(0u, mManager->GetNATHelper().GetOpenSocket(Tessik::NATHelper::_NAT_HELPER));
}

TEST_F(UDPSessionTest, HelperPacketsFromTheWrongPartyAreIgnored)
{
    PlainSocket stranger;
    PlainSocket helper;
    Tessik::NetworkSession* session = Create(_SERVER);
    const Address hosted = Host(*session, Address::_TYPE_UDP);
    Tessik::IntroduceMePacket request;
    Tessik::NATHelperPackets::BuildIntroduceMe(request, _CLIENT, stranger.GetAddress(), hosted);
    DebugOutputCapture capture;
    // A request to a socket that does not play the helper makes no reflector.
    ASSERT_TRUE(stranger.SendTo(hosted, Bytes(reinterpret_cast<const char*>(&request), sizeof(request))));
    ASSERT_TRUE(NetworkTest::WaitUntil(
        [&] { return capture.ContainsPart(L"[NK] Introduction request outside the helper role dropped"); }));
    EXPECT_TRUE(capture.ContainsPart(L"[NK] Introduction request outside the helper role dropped from " +
                                          LoopbackText(stranger.GetAddress()) + L"\r\n"));
    EXPECT_TRUE(NothingSent());
    // An introduction that does not come from the NAT helper is not answered.
    mManager->SetNATHelper(helper.GetAddress());
    Tessik::IntroductionPacket introduction;
    Tessik::NATHelperPackets::BuildIntroduction(introduction, request, stranger.GetAddress());
    ASSERT_TRUE(stranger.SendTo(hosted, Bytes(reinterpret_cast<const char*>(&introduction), sizeof(introduction))));
    ASSERT_TRUE(NetworkTest::WaitUntil(
        [&] { return capture.ContainsPart(L"[NK] Introduction from a party other than the NAT helper dropped"); }));
}

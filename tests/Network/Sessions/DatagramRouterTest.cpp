// Datagrams on a session's UDP socket reach a connection only when its code,
// socket and sender all match; connect requests open, reach or are refused.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Packets/PacketBuilder.h"

using namespace SessionTest;
using Tessik::Address;
using Tessik::INetworkSession;

namespace
{

class Datagrams : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mServer = Create(1);
        mAddress = Host(*mServer, Address::_TYPE_UDP);
    }

    Tessik::NetworkSession* mServer = nullptr;
    Address mAddress = {};
};

template <typename Record>
Bytes BytesOf(const Record& record)
{
    return Bytes(reinterpret_cast<const char*>(&record), sizeof(record));
}

_word WordAt(const Bytes& bytes, size_t offset)
{
    return (_word) ((unsigned char) bytes[offset] | ((unsigned char) bytes[offset + 1] << 8));
}

}

// A session that exists but hosts nothing on the socket answers with an
// accept whose ids are 0, so that the requester stops.
TEST_F(Datagrams, ARequestForASessionThatDoesNotHostIsRefused)
{
    Create(2);
    RawPeer peer(SOCK_DGRAM);
    ASSERT_TRUE(peer.SendTo(mAddress, ConnectRequest(0x2222, 2, 9, 3)));
    const Bytes answer = peer.Receive();
    ASSERT_EQ(40u, answer.size());
    EXPECT_EQ(0x63, (unsigned char) answer[1]);
    EXPECT_EQ(0x2222, WordAt(answer, 4));
    EXPECT_EQ(9, WordAt(answer, 6));
    EXPECT_EQ(0, WordAt(answer, 8));
    EXPECT_EQ(0, WordAt(answer, 24));
    EXPECT_EQ(0, WordAt(answer, 26));
    EXPECT_EQ(0u, mServer->GetConnectionNumber());
}

// Short datagrams are ignored and the socket goes on receiving.
TEST_F(Datagrams, ShortDatagramsAreIgnored)
{
    Create(2);
    RawPeer peer(SOCK_DGRAM);
    Bytes lying = ConnectRequest(0x2222, 2, 9, 3);
    lying[18] = 60;  // a size field beyond the datagram
    for (const Bytes& bad : { Bytes("abc"), lying, lying.substr(0, 24), ConnectRequest(0x2222, 2, 9, 3).substr(0, 30) })
        ASSERT_TRUE(peer.SendTo(mAddress, bad));
    ASSERT_TRUE(peer.SendTo(mAddress, ConnectRequest(0x3333, 2, 9, 3)));
    const Bytes answer = peer.Receive();
    ASSERT_EQ(40u, answer.size());
    EXPECT_EQ(0x3333, WordAt(answer, 4)) << "only the whole request was answered";
}

TEST_F(Datagrams, ForgedPacketsNeitherReachNorCloseAConnection)
{
    Tessik::NetworkSession* client = Create(2);
    _dword servercid = 0;
    const _dword clientcid = ConnectAndWait(*client, *mServer, mAddress, servercid);
    ASSERT_NE(0u, servercid);
    Tessik::Packet forged = {};
    {
        Tessik::ScopedLock lock(Lock());
        Tessik::Connection* connection = mServer->GetConnection(servercid);
        forged.mSecretCode = (_word) connection->mSecretCode;
    }
    forged.mVersion = 2;
    forged.mMagicCode = 0xAD;
    forged.mSessionID = 1;
    forged.mConnectionID = (_word) servercid;
    forged.mPacketSize = 30;
    const Bytes packet = BytesOf(forged) + "forged";
    RawPeer stranger(SOCK_DGRAM);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(stranger.SendTo(mAddress, packet));
    const Bytes real = "real";
    ASSERT_TRUE(client->SendNow(clientcid, real.data(), (_dword) real.size()));
    ASSERT_TRUE(Wait([&] { return !Log().mPackets[Link(1, servercid)].empty(); }));
    EXPECT_EQ(std::vector<Bytes>{ real }, Packets(1, servercid));
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, mServer->GetConnectionPhase(servercid));
}

// A connect request sent again by the same sender with the same code reaches
// the connection it opened instead of opening another.
TEST_F(Datagrams, ARetransmittedRequestReachesItsConnection)
{
    RawPeer peer(SOCK_DGRAM);
    const Bytes request = ConnectRequest(0x4444, 1, 9, 3);
    ASSERT_TRUE(peer.SendTo(mAddress, request));
    ASSERT_FALSE(peer.Receive().empty());
    ASSERT_TRUE(peer.SendTo(mAddress, request));
    // A later request from another sender is answered after the repeat was
    // routed: by then only it has opened a second connection.
    RawPeer later(SOCK_DGRAM);
    ASSERT_TRUE(later.SendTo(mAddress, ConnectRequest(0x5555, 1, 9, 3)));
    ASSERT_FALSE(later.Receive().empty());
    EXPECT_EQ(2u, mServer->GetConnectionNumber());
}

// A connect leaves from the session's hosted UDP socket, so that its peer and
// the helpers see one port.
TEST_F(Datagrams, AConnectLeavesFromTheHostedSocketsPort)
{
    Tessik::NetworkSession* client = Create(2);
    const Address hosted = Host(*client, Address::_TYPE_UDP);
    _dword servercid = 0;
    const _dword clientcid = ConnectAndWait(*client, *mServer, mAddress, servercid);
    Address local = {};
    client->GetLocalAddress(clientcid, local);
    EXPECT_EQ(hosted.mPort, local.mPort);
    Address seen = {};
    mServer->GetRemoteAddress(servercid, seen);
    EXPECT_EQ(hosted.mPort, seen.mPort);
}

// A UDP connect that times out while requesting tries its TCP alternate
// under the same connection id.
TEST_F(Datagrams, ATimedOutRequestRetriesATCPAlternate)
{
    Tessik::NetworkSession* client = Create(2);
    const Address tcp = Host(*mServer, Address::_TYPE_TCP, 5);
    Tessik::NetworkSession* nobody = Create(3);
    const Address dead = Host(*nobody, Address::_TYPE_UDP);
    nobody->StopHost(0);
    ASSERT_TRUE(client->Connect(dead, 0, 0, 1));
    const _dword cid = client->GetLastConnectionID();
    ASSERT_TRUE(client->SetAlternateAddress(cid, tcp));
    Tessik::Clock::AdvanceTestClock(20001);
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mCreated, Link(2, cid)); }));
    EXPECT_TRUE(Log().mFailed.empty());
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ((_dword) Tessik::Connection::_PROTOCOL_TCP, client->GetConnection(cid)->GetProtocol());
}

// A packet from the connection's own peer that carries another connection's
// code is dropped; the link stays and the next good packet arrives.
TEST_F(Datagrams, APacketWithAnotherCodeFromTheRightSenderIsDropped)
{
    const _word code = 0x4444;
    RawPeer peer(SOCK_DGRAM);
    ASSERT_TRUE(peer.SendTo(mAddress, ConnectRequest(code, 1, 9, 3)));
    const Bytes answer = peer.Receive();
    ASSERT_EQ(0x63, (unsigned char) answer[1]);
    const _word servercid = WordAt(answer, 26);
    const _word serversequence = WordAt(answer, 20);
    auto addressed = [&](Tessik::Packet& header, _word sequence, _word withcode) {
        header.mSecretCode = withcode;
        header.mSessionID = 1;
        header.mConnectionID = servercid;
        header.mSequence = sequence;
        header.mAcknowledge = (_word) (serversequence + 1);
        header.mAckFlag = 1;
    };
    Tessik::AcceptPacket accept;
    Tessik::PacketBuilder::BuildAccept(accept, 9, 3, 0, 0, 0, 0);
    addressed(accept.mHeader, 1, code);
    ASSERT_TRUE(peer.SendTo(mAddress, BytesOf(accept)));
    ASSERT_TRUE(Wait([&] { return mServer->GetConnectionPhase(servercid) == INetworkSession::_PHASE_CONNECTED; }));

    auto data = [&](_word sequence, _word withcode, const Bytes& payload) {
        Tessik::Packet header;
        Tessik::PacketBuilder::InitDataHeader(header, Tessik::Packet::_FRAME_SINGLE,
                                              (_word) (sizeof(header) + payload.size()));
        addressed(header, sequence, withcode);
        return BytesOf(header) + payload;
    };
    ASSERT_TRUE(peer.SendTo(mAddress, data(2, code ^ 0x0101, "forged")));
    ASSERT_TRUE(peer.SendTo(mAddress, data(2, code, "real")));
    ASSERT_TRUE(Wait([&] { return !Log().mPackets[Link(1, servercid)].empty(); }));
    EXPECT_EQ(std::vector<Bytes>{ "real" }, Packets(1, servercid));
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, mServer->GetConnectionPhase(servercid));
}

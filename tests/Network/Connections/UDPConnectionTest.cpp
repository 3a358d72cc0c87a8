// The reliable UDP connection against a peer under the test's control: the
// handshake with numbered packets, fast retransmit, the retransmission
// time-out, the window, unreliable and merged packets, transfer mode 4, the
// reorder buffer across the sequence wrap, the new-address notice, and
// malformed datagrams.
#include "tests/Network/Support/UDPWireFixture.h"

#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Connections/UDPPacketMerger.h"
#include "Source/Network/Packets/NATHelperPackets.h"
#include "Source/Network/Packets/PacketBuilder.h"

#include <gtest/gtest.h>

using namespace UDPTest;
using Tessik::Connection;
using Tessik::INetworkSession;
using Tessik::Packet;
using Tessik::ScopedLock;
using Tessik::UDPConnection;

namespace
{

const Bytes _ACK_BODY(4, '\0');
// A handshake that lasts 1400 ms gives a latency of 700 ms and so the
// longest retransmission time-out, 1500 ms: nothing fires by itself while a
// test runs.
const _dword _SLOW_HANDSHAKE = 1400;

Bytes Division(const Bytes& payload)
{
    const _dword size = (_dword) payload.size() + 4;
    return Bytes(reinterpret_cast<const char*>(&size), 4) + payload;
}

// A new-address notice for session carrying address.
Bytes NewAddressNotice(_dword session, const Tessik::Address& address)
{
    Tessik::NewAddressPacket notice;
    Tessik::PacketBuilder::InitHeader(notice.mHeader, Packet::_TYPE_NEW_ADDRESS, sizeof(notice));
    notice.mHeader.mSessionID = (_word) session;
    notice.mAddress = address;
    return BytesOfRecord(notice);
}

Bytes Payload(int i)
{
    return "payload " + std::to_string(i);
}

std::vector<_word> SequencesOf(const std::vector<Bytes>& datagrams)
{
    std::vector<_word> sequences;
    for (const Bytes& datagram : datagrams)
        sequences.push_back(SequenceOf(datagram));
    return sequences;
}

}

TEST_F(UDPWireTest, TheHandshakeIsNumberedAndAcknowledged)
{
    Handshake(_SLOW_HANDSHAKE);
    EXPECT_GE(mConnection->GetLatency(), 700);
    // The peer acknowledged the request; the final accept waits for its own.
    EXPECT_EQ(1u, mConnection->GetSendQueue().Number());
    EXPECT_EQ(2u, mConnection->GetNextSequence());
    EXPECT_EQ(1u, mConnection->GetExpectedSequence());
    EXPECT_EQ(2 * 1280u, mConnection->GetSendQueue().GetWindow());
}

TEST_F(UDPWireTest, ThreeDuplicateAcknowledgementsResendTheMissingPacketOnce)
{
    Handshake(_SLOW_HANDSHAKE);
    for (int i = 0; i < 8; i++)
        ASSERT_TRUE(SendData(Bytes(100, (char) ('a' + i))));
    EXPECT_EQ((std::vector<_word>{ 2, 3, 4, 5, 6, 7, 8, 9 }), SequencesOf(OfType(Drain(), 0xAD)));
    // Packet 2 was lost: the peer keeps asking for it.
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 2, _ACK_BODY)));
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 2, _ACK_BODY)));
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_TRUE(OfType(Drain(), 0xAD).empty());
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 2, _ACK_BODY)));
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_EQ((std::vector<_word>{ 2 }), SequencesOf(OfType(Drain(), 0xAD)));
    EXPECT_EQ(1u, mManager->GetNetworkStatistic()->mUDPResend.mNumber);
    // Window 3840 before the loss: threshold 2560, window threshold + 3840.
    EXPECT_EQ(2560u, mConnection->GetSendQueue().GetThreshold());
    EXPECT_EQ(2560u + 3840, mConnection->GetSendQueue().GetWindow());
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_TRUE(OfType(Drain(), 0xAD).empty());
}

TEST_F(UDPWireTest, WithoutAcknowledgementTheQueueGoesOutAgainAfterTheTimeOut)
{
    Handshake(_SLOW_HANDSHAKE);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(SendData(Payload(i)));
    EXPECT_EQ(3u, OfType(Drain(), 0xAD).size());
    ASSERT_TRUE(UpdateAfter(1300));
    EXPECT_TRUE(OfType(Drain(), 0xAD).empty());
    ASSERT_TRUE(UpdateAfter(200));
    const std::vector<Bytes> resent = Drain();
    // From the front: the final accept, then the data, all within one packet of window.
    EXPECT_EQ((std::vector<_word>{ 1, 2, 3, 4 }), SequencesOf(resent));
    EXPECT_EQ(0x63, TypeOf(resent[0]));
    EXPECT_EQ(1280u, mConnection->GetSendQueue().GetWindow());
    EXPECT_EQ(4u, mManager->GetNetworkStatistic()->mUDPResend.mNumber);
}

TEST_F(UDPWireTest, UnreliableDataOfferedToAFullWindowIsDroppedNotQueued)
{
    Handshake(_SLOW_HANDSHAKE);
    ASSERT_TRUE(SendData(Bytes(1256, 'r')));
    ASSERT_TRUE(SendData(Bytes(1256, 'w')));  // waits: 40 + 2 x 1280 is beyond 2560
    EXPECT_EQ(3u, mConnection->GetSendQueue().Number());
    mConnection->mFlags |= Connection::_FLAG_UNRELIABLE;
    ASSERT_TRUE(SendData("unreliable"));
    EXPECT_EQ(3u, mConnection->GetSendQueue().Number());
    const std::vector<Bytes> sent = OfType(Drain(), 0xAD);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(2, SequenceOf(sent[0]));
    // With room again an unreliable packet leaves at once, flagged, unnumbered
    // and never queued.
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 4, _ACK_BODY)));
    ASSERT_TRUE(SendData("unreliable"));
    const std::vector<Bytes> later = OfType(Drain(), 0xAD);
    ASSERT_FALSE(later.empty());
    const Packet* header = reinterpret_cast<const Packet*>(later.back().data());
    EXPECT_EQ(Packet::_FLAG_UNRELIABLE, header->mFlags & Packet::_FLAG_UNRELIABLE);
    EXPECT_EQ(Bytes("unreliable"), later.back().substr(24));
    EXPECT_LE(mConnection->GetSendQueue().Number(), 1u);
}

TEST_F(UDPWireTest, InTransferModeFourAWaitingPacketLeavesOnlyOnFlush)
{
    Handshake(_SLOW_HANDSHAKE);
    mConnection->mTransferMode = 4;
    ASSERT_TRUE(SendData(Bytes(1256, 'a')));
    ASSERT_TRUE(SendData(Bytes(1256, 'b')));
    EXPECT_EQ((std::vector<_word>{ 2 }), SequencesOf(OfType(Drain(), 0xAD)));
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 3, _ACK_BODY)));
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_TRUE(OfType(Drain(), 0xAD).empty());
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mConnection->Flush());
    }
    EXPECT_EQ((std::vector<_word>{ 3 }), SequencesOf(OfType(Drain(), 0xAD)));
}

TEST_F(UDPWireTest, SmallPacketsThatWaitedForTheWindowLeaveMerged)
{
    Handshake(_SLOW_HANDSHAKE);
    mConnection->mFlags |= Connection::_FLAG_MERGE;
    ASSERT_TRUE(SendData(Bytes(1256, 'a')));
    ASSERT_TRUE(SendData(Bytes(1256, 'b')));
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(SendData(Bytes(10, (char) ('0' + i))));
    EXPECT_EQ(1u, OfType(Drain(), 0xAD).size());
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 3, _ACK_BODY)));
    ASSERT_TRUE(UpdateAfter(0));
    const std::vector<Bytes> sent = OfType(Drain(), 0xAD);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(3, SequenceOf(sent[0]));  // too large to join: alone
    EXPECT_EQ(Packet::_FRAME_SINGLE, sent[0][3]);
    EXPECT_EQ(4, SequenceOf(sent[1]));
    EXPECT_EQ(Packet::_FRAME_MERGED, sent[1][3]);
    EXPECT_EQ(24u + 5 * 14 + 4, sent[1].size());
    EXPECT_EQ(5u, Tessik::UDPPacketMerger::CountMerged(*reinterpret_cast<const Packet*>(sent[1].data())));
    // Each packet of the merge is in flight as if sent alone.
    EXPECT_EQ(6u, mConnection->GetSendQueue().GetSentIndex());
}

TEST_F(UDPWireTest, AMergedDatagramOfFivePayloadsDeliversFiveAndAdvancesFive)
{
    Handshake(_SLOW_HANDSHAKE);
    Bytes body;
    for (int i = 0; i < 5; i++)
        body += Division(Payload(i));
    body += Bytes("\x05\x00\x00\x00", 4);
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 1, 2, body, Packet::_FRAME_MERGED)));
    ASSERT_EQ(5u, Payloads().size());
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Payload(i), Payloads()[i]);
    EXPECT_EQ(6u, mConnection->GetExpectedSequence());
    // A retransmitted part of the merge is a duplicate now.
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 3, 2, Payload(2))));
    EXPECT_EQ(5u, Payloads().size());
    EXPECT_EQ(1u, mManager->GetNetworkStatistic()->mUDPDropped);
}

TEST_F(UDPWireTest, PacketsAheadWaitAndEachGapIsAcknowledgedAtOnce)
{
    Handshake(_SLOW_HANDSHAKE);
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 3, 2, Payload(3))));
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 2, 2, Payload(2))));
    EXPECT_TRUE(Payloads().empty());
    EXPECT_EQ(2u, mConnection->GetReorderNumber());
    EXPECT_EQ(1u, mManager->GetNetworkStatistic()->mUDPInDisorder);
    // One acknowledgement per packet out of order, without waiting for an
    // update: the sender counts them as duplicates.
    const std::vector<Bytes> acks = OfType(Drain(), 0xF3);
    ASSERT_EQ(2u, acks.size());
    for (const Bytes& ack : acks)
    {
        EXPECT_EQ(1, AcknowledgeOf(ack));
        EXPECT_EQ(1, AckFlagOf(ack));
    }
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 1, 2, Payload(1))));
    EXPECT_EQ((std::vector<Bytes>{ Payload(1), Payload(2), Payload(3) }), Payloads());
    EXPECT_EQ(0u, mConnection->GetReorderNumber());
    // In order: the acknowledgement waits 100 ms for a packet to ride on.
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_EQ(-1, SoleAcknowledgement());
    ASSERT_TRUE(UpdateAfter(100));
    EXPECT_EQ(4, SoleAcknowledgement());
}

TEST_F(UDPWireTest, ARepairedGapWithAnotherBehindItIsAcknowledgedAtOnce)
{
    Handshake(_SLOW_HANDSHAKE);
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 2, 2, Payload(2))));
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 4, 2, Payload(4))));
    Drain();
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 1, 2, Payload(1))));
    EXPECT_EQ(3, SoleAcknowledgement());
}

TEST_F(UDPWireTest, AnEvenTrickleOfPacketsIsAcknowledgedWithin100Ms)
{
    Handshake(_SLOW_HANDSHAKE);
    // Packets 30 ms apart: the acknowledgement counts from the first one that
    // waits for it, so it is not put off for as long as the trickle lasts.
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 1, 2, Payload(1))));
    ASSERT_TRUE(UpdateAfter(30));
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 2, 2, Payload(2))));
    ASSERT_TRUE(UpdateAfter(0));
    EXPECT_EQ(-1, SoleAcknowledgement());
    ASSERT_TRUE(UpdateAfter(70));
    EXPECT_EQ(3, SoleAcknowledgement());
}

TEST_F(UDPWireTest, SequenceNumbersWrapFrom65535ToZeroWithoutLoss)
{
    UDPConnection::SetInitialSequence(65533);
    MakeConnection();
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mConnection->Connect());
    }
    ASSERT_EQ(65533, SequenceOf(Receive()));
    Tessik::AcceptPacket accept;
    Tessik::PacketBuilder::BuildAccept(accept, _PEER_SESSION, _PEER_ID, 0, 0, 0, 0);
    const Bytes body(reinterpret_cast<const char*>(&accept) + 24, sizeof(accept) - 24);
    ASSERT_TRUE(Deliver(FromPeer(0x63, 65533, 65534, body, 0, _false)));
    ASSERT_EQ(INetworkSession::_PHASE_CONNECTED, mConnection->mPhase);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(SendData(Payload(i)));
    EXPECT_EQ((std::vector<_word>{ 65535, 0, 1 }), SequencesOf(OfType(Drain(), 0xAD)));
    // Arrival order 1, 65535, 0, 65534: delivery in sequence order.
    const _word order[] = { 1, 65535, 0, 65534 };
    for (_word sequence : order)
        ASSERT_TRUE(Deliver(FromPeer(0xAD, sequence, 65534, Payload(sequence))));
    EXPECT_EQ((std::vector<Bytes>{ Payload(65534), Payload(65535), Payload(0), Payload(1) }), Payloads());
    EXPECT_EQ(2u, mConnection->GetExpectedSequence());
    // A stale packet from before the wrap is dropped, not taken as far ahead.
    ASSERT_TRUE(Deliver(FromPeer(0xAD, 65535, 2, Payload(99))));
    EXPECT_EQ(4u, Payloads().size());
    EXPECT_EQ(1u, mManager->GetNetworkStatistic()->mUDPDropped);
    // One acknowledgement across the wrap frees the accept and the data.
    EXPECT_EQ(0u, mConnection->GetSendQueue().Number());
}

TEST_F(UDPWireTest, ARequestingConnectionAsksTheHelperAgainOnEveryTimeOut)
{
    PlainSocket helper;
    mManager->SetNATHelper(helper.GetAddress());
    MakeConnection(&mManager->GetNATHelper());
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mConnection->Connect());
    }
    ASSERT_EQ(0x62, TypeOf(Receive()));
    Tessik::IntroduceMePacket expected;
    Tessik::NATHelperPackets::BuildIntroduceMe(expected, _LOCAL_SESSION,
                                               mManager->GetSocketTable().GetLocalAddress(*mSocket), mPeerAddress);
    // Keep-alives may come in between: they are not requests.
    auto request = [&] {
        Bytes datagram;
        do
            datagram = helper.Receive();
        while (TypeOf(datagram) == Packet::_TYPE_NAT_KEEPALIVE);
        return datagram;
    };
    EXPECT_EQ(BytesOfRecord(expected), request());
    ASSERT_TRUE(UpdateAfter(500));
    EXPECT_EQ(0x62, TypeOf(Receive()));
    EXPECT_EQ(BytesOfRecord(expected), request());
}

TEST_F(UDPWireTest, ANewAddressNoticeRestartsOnlyARequestingConnection)
{
    {
        ScopedLock lock(Lock());
        ASSERT_TRUE(mConnection->Connect());
    }
    ASSERT_EQ(0x62, TypeOf(Receive()));
    ASSERT_TRUE(Deliver(NewAddressNotice(_LOCAL_SESSION, mPeerAddress)));
    const std::vector<Bytes> again = Drain();
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(0x62, TypeOf(again[0]));
    EXPECT_EQ(0, SequenceOf(again[0]));
    EXPECT_EQ(1u, mConnection->GetSendQueue().Number());
}

TEST_F(UDPWireTest, ANewAddressNoticeLeavesAConnectedLinkAlone)
{
    Handshake(_SLOW_HANDSHAKE);
    ASSERT_TRUE(Deliver(NewAddressNotice(_LOCAL_SESSION, mPeerAddress)));
    EXPECT_EQ(INetworkSession::_PHASE_CONNECTED, mConnection->mPhase);
    EXPECT_EQ(2u, mConnection->GetNextSequence());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(UDPWireTest, MalformedDatagramsAreRejectedWithoutEffect)
{
    Handshake(_SLOW_HANDSHAKE);
    // An acknowledgement of packets never sent frees nothing.
    ASSERT_TRUE(Deliver(FromPeer(0xF3, 0, 40, _ACK_BODY)));
    EXPECT_EQ(1u, mConnection->GetSendQueue().Number());
    const Bytes good = FromPeer(0xAD, 1, 2, "good");
    auto withSize = [](Bytes packet, _word size) {
        packet[18] = (char) (size & 0xFF);
        packet[19] = (char) (size >> 8);
        return packet;
    };
    auto withByte = [](Bytes packet, size_t offset, char value) {
        packet[offset] = value;
        return packet;
    };
    Bytes lying = Division("a") + Division("b") + Bytes("\x03\x00\x00\x00", 4);
    const struct
    {
        const char* mName;
        Bytes mDatagram;
    } cases[] = {
        { "size field 0", withSize(good, 0) },
        { "size field below a header", withSize(good, 23) },
        { "size field beyond the datagram", withSize(good, 29) },
        { "bytes left over that are no packet", good + Bytes(10, 'x') },
        { "a merge claiming more packets than it holds", FromPeer(0xAD, 1, 2, lying, Packet::_FRAME_MERGED) },
        { "another connection's code", withByte(good, 4, 0x11) },
        { "an unknown version", withByte(good, 0, 3) },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(Deliver(c.mDatagram)) << c.mName;
        EXPECT_EQ(1u, mConnection->GetExpectedSequence()) << c.mName;
    }
    EXPECT_TRUE(Payloads().empty());
    ASSERT_TRUE(Deliver(good));
    EXPECT_EQ((std::vector<Bytes>{ "good" }), Payloads());
}

// The handshake between two connections, and the checks every received
// packet passes.
#include "tests/Network/Support/ConnectionFixture.h"

#include "Source/Network/Packets/PacketBuilder.h"

#include <gtest/gtest.h>

using namespace ConnectionTest;
using Tessik::Connection;
using Tessik::INetworkSession;
using Tessik::Packet;
using Tessik::PacketBuilder;

namespace
{

// A packet from the initiator to the acceptor's session, with the pair's code.
template <typename Record>
Bytes ToAcceptor(Record record)
{
    // Overwrites what the builder put there, on a copy of the record. The other fields stay as
    // built, so a test decides on them itself.
    record.mHeader.mSecretCode = 0x5A17;
    record.mHeader.mSessionID = 2;
    return BytesOf(record);
}

// Returns ProcessData's verdict, where false means the packet was rejected or ends the connection.
// The copy allows the same packet to be delivered again.
bool Deliver(Connection& connection, Bytes packet)
{
    return connection.ProcessData(&packet[0], (_dword) packet.size()) != 0;
}

}

TEST(Handshake, BothSidesConnectLearnEachOthersIdsAndRaiseCreated)
{
    ConnectionPair pair;
    pair.Handshake();
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, pair.mInitiator.mPhase);
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, pair.mAcceptor.mPhase);
    // The initiator has ids 1 and the acceptor ids 2, so learning its own number instead of the
    // peer's would show.
    EXPECT_EQ(2u, pair.mInitiator.mRemoteSessionID);
    EXPECT_EQ(2u, pair.mInitiator.mRemoteConnectionID);
    EXPECT_EQ(1u, pair.mAcceptor.mRemoteSessionID);
    EXPECT_EQ(1u, pair.mAcceptor.mRemoteConnectionID);
    // Each side reports its own connection id, and exactly once.
    EXPECT_EQ(std::vector<_dword>{ 1 }, pair.mInitiatorEvents.mConnected);
    EXPECT_EQ(std::vector<_dword>{ 2 }, pair.mAcceptorEvents.mConnected);
    // The first latency is recorded, not reported as a latency event.
    ASSERT_EQ(1u, pair.mInitiatorEvents.mLatencies.size());
    EXPECT_GE(pair.mInitiatorEvents.mLatencies[0], 0);
    EXPECT_TRUE(pair.mInitiatorEvents.mLatencyEvents.empty());
    EXPECT_FALSE(pair.mInitiator.IsCompressed());
}

TEST(Handshake, CompressionIsNegotiatedByTheInitiatorsWish)
{
    // The flag is given for the pair once; the default pair in the test above ends uncompressed.
    ConnectionPair pair(_true);
    pair.Handshake();
    EXPECT_TRUE(pair.mInitiator.IsCompressed());
    EXPECT_TRUE(pair.mAcceptor.IsCompressed());
}

TEST(Handshake, FirstLatencyIsHalfTheHandshakeRoundedUp)
{
    ConnectionPair pair;
    pair.mInitiator.Connect();
    // Advances between sending the request and answering it, so the handshake takes 7 ms and (7 +
    // 1) / 2 gives 4. Handshake() would leave no gap for this.
    Tessik::Clock::AdvanceTestClock(7);
    pair.Pump();
    ASSERT_FALSE(pair.mInitiatorEvents.mLatencies.empty());
    EXPECT_EQ(4, pair.mInitiatorEvents.mLatencies[0]);
}

// A side that made no connection answers with session id 0.
TEST(Handshake, AnAcceptWithSessionZeroIsRejected)
{
    ConnectionPair pair;
    pair.mInitiator.Connect();
    Tessik::AcceptPacket refusal;
    PacketBuilder::BuildAccept(refusal, 0, 0, 0, 0, 0, 0);
    // Code and session id are right, so the packet passes the header checks and is turned down for
    // its content.
    refusal.mHeader.mSecretCode = 0x5A17;
    refusal.mHeader.mSessionID = 1;
    EXPECT_FALSE(Deliver(pair.mInitiator, BytesOf(refusal)));
    EXPECT_EQ((_dword) INetworkSession::_PHASE_REQUESTED, pair.mInitiator.mPhase);
}

TEST(Handshake, ASecondConnectRequestIsRejected)
{
    ConnectionPair pair;
    pair.mInitiator.Connect();
    // Kept before Pump delivers it. The same bytes succeed the first time, so the later rejection
    // comes from the acceptor's state.
    const Bytes request = pair.mInitiator.mSent.front();
    pair.Pump();
    EXPECT_FALSE(Deliver(pair.mAcceptor, request));
}

TEST(Handshake, AnAcceptOutsideTheHandshakeIsRejected)
{
    ConnectionPair pair;
    Tessik::AcceptPacket accept;
    // The ids are not zero, so this is not the refusal tested above; the acceptor never asked for
    // a connection and expects no accept.
    PacketBuilder::BuildAccept(accept, 1, 1, 0, 0, 0, 0);
    EXPECT_FALSE(Deliver(pair.mAcceptor, ToAcceptor(accept)));
}

TEST(PacketChecks, AConnectedConnectionRejectsForeignAndBrokenPackets)
{
    struct Case
    {
        const char* mWhat;
        size_t mOffset;  // header field to change
        _dword mValue;
        int mWidth;
    };
    // Each row spoils one field of a ping that is otherwise accepted, as the next test shows.
    // Connection id 7 belongs to neither side and is not the tolerated 0.
    const Case cases[] = {
        { "other version", 0, 1, 1 },
        { "unknown type", 1, 0x65, 1 },
        { "wrong code", 4, 0x1111, 2 },
        { "other session", 6, 9, 2 },
        { "other connection id", 8, 7, 2 },
        { "size below the header", 18, 20, 2 },
        { "ping shorter than its clock", 18, 26, 2 },
    };
    for (const Case& c : cases)
    {
        // A new pair for each row keeps one rejection from influencing the next.
        ConnectionPair pair;
        pair.Handshake();
        Tessik::PingPacket ping;
        PacketBuilder::BuildPing(ping, 0, 0);
        Bytes packet = ToAcceptor(ping);
        if (c.mWidth == 1)
            packet[c.mOffset] = (char) c.mValue;
        else
            WriteWord(packet, c.mOffset, (_word) c.mValue);
        EXPECT_FALSE(Deliver(pair.mAcceptor, packet)) << c.mWhat;
        // A rejected ping must not be answered with a pong either.
        EXPECT_TRUE(pair.mAcceptor.mSent.empty()) << c.mWhat;
    }
}

// Connection id 0 stands for "not known yet" and is accepted.
TEST(PacketChecks, ConnectionIdZeroIsAccepted)
{
    ConnectionPair pair;
    pair.Handshake();
    Tessik::PingPacket ping;
    PacketBuilder::BuildPing(ping, 0, 0);
    EXPECT_TRUE(Deliver(pair.mAcceptor, ToAcceptor(ping)));
    // The single packet is the pong, so the ping was processed and not just let through.
    EXPECT_EQ(1u, pair.mAcceptor.mSent.size());
}

TEST(PacketChecks, AClosedConnectionAcceptsNothing)
{
    ConnectionPair pair;
    pair.Handshake();
    // The ping that follows is the kind a connected acceptor answers, so closing is what makes the
    // difference.
    pair.mAcceptor.Close();
    Tessik::PingPacket ping;
    PacketBuilder::BuildPing(ping, 0, 0);
    EXPECT_FALSE(Deliver(pair.mAcceptor, ToAcceptor(ping)));
}

TEST(ClosePacket, ClosesAConnectedLinkAsARemoteClose)
{
    ConnectionPair pair;
    pair.Handshake();
    Tessik::ClosePacket close;
    PacketBuilder::BuildClose(close);
    // False here does not mean malformed: it tells the receive path to end the connection, while
    // the phase and the reason record why.
    EXPECT_FALSE(Deliver(pair.mAcceptor, ToAcceptor(close)));
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CLOSE_REQUESTED, pair.mAcceptor.mPhase);
    // The receive path then closes it as invalid, which keeps the first reason.
    pair.mAcceptor.SetCloseReason(INetworkSession::_CLOSE_INVALID_PACKET);
    EXPECT_STREQ(L"REMOTE CLOSE", Connection::GetCloseReasonText(pair.mAcceptor.mCloseReason));
}

TEST(ClosePacket, BeforeTheConnectedPhaseIsNoRemoteClose)
{
    ConnectionPair pair;
    Tessik::ClosePacket close;
    PacketBuilder::BuildClose(close);
    EXPECT_FALSE(Deliver(pair.mAcceptor, ToAcceptor(close)));
    // Before the handshake ends the packet is simply rejected, and neither the reason nor the
    // phase changes.
    EXPECT_EQ((_dword) INetworkSession::_CLOSE_NONE, pair.mAcceptor.mCloseReason);
    EXPECT_EQ((_dword) INetworkSession::_PHASE_ACCEPTED, pair.mAcceptor.mPhase);
}

TEST(CloseReason, TextsOfEveryReason)
{
    // The index is the reason's number, so the order must follow the close constants. Reason 0 has
    // an empty text and 7, past the named ones, gives UNKNOWN.
    const wchar_t* texts[] = { L"", L"TIME OUT", L"LOCAL CLOSE", L"REMOTE CLOSE", L"INVALID PACKET", L"SEND ERROR",
                               L"RECV ERROR", L"UNKNOWN" };
    for (_dword reason = 0; reason < 8; reason++)
        EXPECT_STREQ(texts[reason], Connection::GetCloseReasonText(reason));
}

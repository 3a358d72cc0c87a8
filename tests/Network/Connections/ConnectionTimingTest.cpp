// Time-outs, pings and latency smoothing, driven by the engine's test clock.
#include "tests/Network/Support/ConnectionFixture.h"

#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Packets/PacketBuilder.h"

#include <gtest/gtest.h>

using namespace ConnectionTest;
using Tessik::Clock;
using Tessik::Connection;
using Tessik::INetworkSession;
using Tessik::PacketBuilder;

namespace
{

// Runs connections on a simulated clock and checks when they time out, ping, smooth their latency
// and let their speeds decay. A test usually completes the handshake of a pair, advances the clock
// and passes the new time to Update, then looks at phases, events and the packets in mSent. Other
// packets are built here with the target's own code and session id and go straight into
// ProcessData. Nothing waits in real time, so a limit can be checked to the millisecond.
_dword Now()
{
    return Clock::GetTickCount();
}

// Takes the packet by value, so ProcessData works on a private copy and the caller's bytes stay as
// they were.
bool Deliver(Connection& connection, Bytes packet)
{
    return connection.ProcessData(&packet[0], (_dword) packet.size()) != 0;
}

// The size goes into the header and also cuts the bytes, so the two agree and a short ping is a
// valid packet with fewer fields. Code and session id must be the receiver's own, or the packet
// would be rejected before its content matters.
Bytes PingTo(const Connection& connection, _dword clock, _dword latency, _word size)
{
    Tessik::PingPacket ping;
    PacketBuilder::BuildPing(ping, clock, latency);
    ping.mHeader.mSecretCode = (_word) connection.mSecretCode;
    ping.mHeader.mSessionID = (_word) connection.mLocalSessionID;
    ping.mHeader.mPacketSize = size;
    return BytesOf(ping).substr(0, size);
}

// The echoed value plays the clock the receiver once sent in a ping; the receiver subtracts it
// from its present clock to get the round trip.
Bytes PongTo(const Connection& connection, _dword echoed)
{
    Tessik::PongPacket pong;
    PacketBuilder::BuildPong(pong, echoed, 0);
    pong.mHeader.mSecretCode = (_word) connection.mSecretCode;
    pong.mHeader.mSessionID = (_word) connection.mLocalSessionID;
    return BytesOf(pong);
}

}

TEST(ConnectionTimeout, TCPWaits120SecondsConnectedAndTheBase60)
{
    ConnectionRecorder recorder;
    Tessik::SocketRecord record(Tessik::SocketRecord::_KIND_TCP, 2, 0, 0xFFFFFFFF);
    Tessik::TCPConnection tcp(recorder, &record, Tessik::Address(), Tessik::Address());
    EXPECT_EQ(120000, tcp.mConnectedTimeout);
    EXPECT_EQ(40000, tcp.mConnectingTimeout);

    struct Case
    {
        const char* mWhat;
        bool mConnected;
        int mConnectedTimeout;
        _dword mIdle;
        bool mKept;
    };
    // The limits are inclusive: 120000 ms idle is kept and 120001 closes. A connected time-out of
    // -1 never expires, but the last row shows that it does not stretch the 40 s allowed for
    // connecting.
    const Case cases[] = {
        { "connected, within 120 s", true, 120000, 120000, true },
        { "connected, past 120 s", true, 120000, 120001, false },
        { "connected, never", true, -1, 3600000, true },
        { "connecting, within 40 s", false, -1, 40000, true },
        { "connecting ignores the connected time-out", false, -1, 40001, false },
    };
    for (const Case& c : cases)
    {
        ConnectionPair pair;
        // Without the handshake the acceptor is not connected yet, so the connecting time-out
        // applies.
        if (c.mConnected)
            pair.Handshake();
        pair.mInitiator.mConnectedTimeout = c.mConnectedTimeout;
        pair.mAcceptor.mConnectedTimeout = c.mConnectedTimeout;
        Clock::AdvanceTestClock(c.mIdle);
        EXPECT_EQ(c.mKept, pair.mAcceptor.Update(Now()) != 0) << c.mWhat;
        EXPECT_EQ(c.mKept ? 0u : (_dword) INetworkSession::_CLOSE_TIMEOUT, pair.mAcceptor.mCloseReason) << c.mWhat;
    }
}

// The initiator pings every 15 s; the pongs renew the last receive on both
// sides, so an idle link stays up.
TEST(ConnectionPing, AnIdleLinkStaysUpThroughPingsAndPongs)
{
    ConnectionPair pair;
    pair.Handshake();
    for (int step = 0; step < 20; step++)
    {
        // One millisecond past the ping interval, so each step makes exactly one ping due. Twenty
        // steps add up to 300020 ms, which no 120 s limit would survive without renewal.
        Clock::AdvanceTestClock(15001);
        ASSERT_TRUE(pair.mInitiator.Update(Now()));
        ASSERT_TRUE(pair.mAcceptor.Update(Now()));
        EXPECT_TRUE(pair.mAcceptor.mSent.empty()) << "the acceptor never pings";
        ASSERT_EQ(1u, pair.mInitiator.mSent.size());
        EXPECT_EQ(0xF1, (unsigned char) pair.mInitiator.mSent[0][1]);
        // The receive path marks every accepted packet.
        Bytes ping = pair.mInitiator.mSent[0];
        // Emptied so that the next step can expect exactly one new ping.
        pair.mInitiator.mSent.clear();
        ASSERT_TRUE(Deliver(pair.mAcceptor, ping));
        pair.mAcceptor.Received(Now());
        Bytes pong = pair.mAcceptor.mSent[0];
        pair.mAcceptor.mSent.clear();
        ASSERT_TRUE(Deliver(pair.mInitiator, pong));
        pair.mInitiator.Received(Now());
    }
    // Each pong reports one latency event to the initiator, hence 20.
    EXPECT_EQ(20u, pair.mInitiatorEvents.mLatencyEvents.size());
}

TEST(ConnectionLatency, PingsAndPongsSmoothTheEstimate)
{
    ConnectionPair pair;
    pair.Handshake();
    const int first = pair.mAcceptor.GetLatency();

    // A whole ping adopts the pinger's latency: (old x 15 + received) / 16.
    ASSERT_TRUE(Deliver(pair.mAcceptor, PingTo(pair.mAcceptor, Now(), first + 160, 48)));
    // Works out to first + 10, as 160 / 16 = 10, whatever the handshake measured.
    EXPECT_EQ((first * 15 + first + 160) / 16, pair.mAcceptor.GetLatency());
    EXPECT_EQ(1u, pair.mAcceptorEvents.mLatencyEvents.size());
    ASSERT_EQ(1u, pair.mAcceptor.mSent.size());
    EXPECT_EQ(0xF2, (unsigned char) pair.mAcceptor.mSent[0][1]);

    // A 44-byte ping still gets its pong but changes nothing.
    const int before = pair.mAcceptor.GetLatency();
    // A latency of 5000 would move the average by hundreds of milliseconds if the short ping were
    // counted.
    ASSERT_TRUE(Deliver(pair.mAcceptor, PingTo(pair.mAcceptor, Now(), 5000, 44)));
    EXPECT_EQ(before, pair.mAcceptor.GetLatency());
    EXPECT_EQ(2u, pair.mAcceptor.mSent.size());

    // A pong: half the round trip, rounded up.
    const int old = pair.mInitiator.GetLatency();
    const _dword sent = Now();
    // An odd round trip shows the rounding: 99 ms gives (99 + 1) / 2 = 50.
    Clock::AdvanceTestClock(99);
    ASSERT_TRUE(Deliver(pair.mInitiator, PongTo(pair.mInitiator, sent)));
    EXPECT_EQ((50 + old * 15) / 16, pair.mInitiator.GetLatency());

    // An echoed clock in the future gives a half round trip of 0.
    const int current = pair.mInitiator.GetLatency();
    // An unsigned subtraction would wrap here to an enormous round trip; taken as 0, the sample
    // merely lowers the average by a sixteenth.
    ASSERT_TRUE(Deliver(pair.mInitiator, PongTo(pair.mInitiator, Now() + 1000)));
    EXPECT_EQ((current * 15) / 16, pair.mInitiator.GetLatency());
}

TEST(ConnectionLatency, APingBeforeTheConnectedPhaseIsRejected)
{
    ConnectionPair pair;
    EXPECT_FALSE(Deliver(pair.mAcceptor, PingTo(pair.mAcceptor, Now(), 10, 48)));
}

TEST(ConnectionCounters, SpeedsFallToZeroAfterTenQuietSeconds)
{
    ConnectionPair pair;
    pair.Handshake();
    // Speeds are averages over ten seconds in KiB per second, even when the bytes have just
    // arrived: 10240 / 10 / 1024 = 1.
    pair.mAcceptor.CountReceived(10240);
    pair.mAcceptor.CountSent(20480);
    EXPECT_FLOAT_EQ(1.0f, pair.mAcceptor.GetReceiveSpeed());
    EXPECT_FLOAT_EQ(2.0f, pair.mAcceptor.GetSendSpeed());
    for (int second = 0; second < 10; second++)
    {
        Clock::AdvanceTestClock(1001);
        // Renews the last receive without counting any bytes, so the speed still falls while the
        // total stays.
        pair.mAcceptor.Received(Now());
        ASSERT_TRUE(pair.mAcceptor.Update(Now()));
    }
    EXPECT_FLOAT_EQ(0.0f, pair.mAcceptor.GetReceiveSpeed());
    EXPECT_FLOAT_EQ(0.0f, pair.mAcceptor.GetSendSpeed());
    EXPECT_EQ(10240u, pair.mAcceptor.GetTotalBytesReceived());
}

TEST(ConnectionTimer, CountsDownToZeroAndStaysStoppedAtMinusOne)
{
    ConnectionPair pair;
    pair.Handshake();
    const _dword start = Now();
    // Gives the timer its reference time, since each Update subtracts what passed since the one
    // before.
    pair.mAcceptor.Update(start);
    pair.mAcceptor.mTimer = 500;
    pair.mAcceptor.Update(start + 300);
    EXPECT_EQ(200, pair.mAcceptor.mTimer);
    // Another 300 ms pass with 200 left. The timer stops at 0 rather than -100, because a negative
    // value means stopped.
    pair.mAcceptor.Update(start + 600);
    EXPECT_EQ(0, pair.mAcceptor.mTimer);
    pair.mAcceptor.mTimer = -1;
    pair.mAcceptor.Update(start + 900);
    EXPECT_EQ(-1, pair.mAcceptor.mTimer);
}

// Only the initiating side takes a peer's time-outs, and never one that would
// switch its watch off or an undefined mode.
TEST(TimeoutsPacket, HonouredOnlyWhereItIsSafe)
{
    struct Case
    {
        const char* mWhat;
        bool mToInitiator;
        _dword mTimeout;
        _dword mMode;
        bool mTaken;
    };
    // Time-out and mode are taken together or not at all: the last row's valid 30000 is dropped
    // with its mode. 0xFFFFFFFF is -1 as an int, the value that never expires.
    const Case cases[] = {
        { "initiator, valid", true, 30000, 3, true },
        { "acceptor, valid", false, 30000, 3, false },
        { "switching the time-out off", true, 0xFFFFFFFF, 2, false },
        { "a time-out of zero", true, 0, 2, false },
        { "an undefined mode", true, 30000, 9, false },
    };
    for (const Case& c : cases)
    {
        ConnectionPair pair;
        pair.Handshake();
        Connection& target = c.mToInitiator ? (Connection&) pair.mInitiator : (Connection&) pair.mAcceptor;
        const int timeout = target.mConnectedTimeout;
        Tessik::TimeoutsPacket packet;
        PacketBuilder::BuildTimeouts(packet, c.mTimeout, c.mMode);
        packet.mHeader.mSecretCode = (_word) target.mSecretCode;
        packet.mHeader.mSessionID = (_word) target.mLocalSessionID;
        // Refused values do not make the packet invalid, so the connection carries on.
        EXPECT_TRUE(Deliver(target, BytesOf(packet))) << c.mWhat;
        EXPECT_EQ(c.mTaken ? (int) c.mTimeout : timeout, target.mConnectedTimeout) << c.mWhat;
        EXPECT_EQ(c.mTaken ? c.mMode : 2u, target.mTransferMode) << c.mWhat;
    }
}

// The session side builds the packet from the connection's own values.
TEST(TimeoutsPacket, SentWithTheConnectionsTimeoutAndMode)
{
    ConnectionPair pair;
    pair.Handshake();
    // The acceptor sends because the initiator is the side that takes these values; both differ
    // from the initial ones, so a change is visible.
    pair.mAcceptor.mConnectedTimeout = 45000;
    pair.mAcceptor.mTransferMode = 4;
    ASSERT_TRUE(pair.mAcceptor.SendTimeouts());
    ASSERT_TRUE(pair.Pump());
    EXPECT_EQ(45000, pair.mInitiator.mConnectedTimeout);
    EXPECT_EQ(4u, pair.mInitiator.mTransferMode);
}

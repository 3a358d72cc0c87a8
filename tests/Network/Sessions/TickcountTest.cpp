// Tickcount mode between two sessions over loopback: tick headers on the
// wire, delivery held until the receiver's tickcount reaches the tick, hold
// keys, timed values, the limit on held packets, releasing on close, and the
// tickcount the two sides agree on. Ticks lie seconds apart and the tests move
// the engine clock, so no case depends on how fast the machine runs.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Connections/TickHeader.h"
#include "tests/Support/DebugOutputCapture.h"

#include <algorithm>
#include <cstring>

using namespace SessionTest;
using Tessik::Clock;
using Tessik::NetworkSession;
using Tessik::TickHeader;

namespace
{

const _dword _RECEIVER_TICKCOUNT = 10000000;

// Near enough for two readings that real time may separate.
bool Near(_dword a, _dword b)
{
    return (a > b ? a - b : b - a) <= 1000;
}

class Tickcount : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mReceiver = Create(1);
        mSender = Create(2);
        mReceiver->SetTickcountMode(1);
        mSender->SetTickcountMode(1);
        mReceiver->SetTickcount(_RECEIVER_TICKCOUNT);
        const Tessik::Address address = Host(*mReceiver);
        mSenderCid = ConnectAndWait(*mSender, *mReceiver, address, mReceiverCid);
        ASSERT_NE(0u, mSenderCid);
    }

    // Sends payload from the sender with the header words given.
    void Send(const Bytes& payload, _dword holdkey, _dword deliverytick, _dword timedkey = 0)
    {
        ASSERT_TRUE(mSender->SetTickHeader(mSenderCid, holdkey, deliverytick, timedkey));
        ASSERT_TRUE(mSender->SendNow(mSenderCid, payload.data(), (_dword) payload.size()));
    }
    // Sends a payload that is delivered at once, the receiver sends it back,
    // and waits until both arrived: everything before them on either stream
    // (pings and pongs too) has been handled. Held packets are released at
    // the sessions' updates, not in stream order, so a marker need not be the
    // last payload delivered.
    void Settle()
    {
        const Bytes marker = "marker" + std::to_string(mMarkers++);
        Send(marker, 0, 0);
        EXPECT_TRUE(Arrived(1, mReceiverCid, marker)) << marker;
        ASSERT_TRUE(mReceiver->SetTickHeader(mReceiverCid, 0, 0, 0));
        ASSERT_TRUE(mReceiver->SendNow(mReceiverCid, marker.data(), (_dword) marker.size()));
        EXPECT_TRUE(Arrived(2, mSenderCid, marker)) << marker << " back";
    }
    bool Arrived(_dword session, _dword cid, const Bytes& marker)
    {
        return Wait([&] {
            const std::vector<Bytes> got = Packets(session, cid);
            return std::find(got.begin(), got.end(), marker) != got.end();
        });
    }
    // Moves the clock in steps that keep the connection inside its time-out;
    // each step passes an update of the sessions (held packets due by then
    // are released) and is settled.
    void Advance(_dword milliseconds)
    {
        for (_dword step = 30000; milliseconds > 0; milliseconds -= step)
        {
            step = milliseconds < step ? milliseconds : step;
            AdvanceThroughAnUpdate(step);
            Settle();
        }
    }
    // What the receiver got, without the markers.
    std::vector<Bytes> Delivered()
    {
        std::vector<Bytes> payloads;
        for (const Bytes& each : Packets(1, mReceiverCid))
            if (each.compare(0, 6, "marker") != 0)
                payloads.push_back(each);
        return payloads;
    }
    bool WaitForDelivered(const std::vector<Bytes>& expected)
    {
        return Wait([&] { return Delivered() == expected; });
    }
    _dword HeldNumber()
    {
        Tessik::ScopedLock lock(Lock());
        Tessik::Connection* connection = mReceiver->GetConnection(mReceiverCid);
        return connection != nullptr ? connection->mHeld.Number() : 0;
    }

    NetworkSession* mReceiver = nullptr;
    NetworkSession* mSender = nullptr;
    _dword mSenderCid = 0;
    _dword mReceiverCid = 0;
    int mMarkers = 0;
};

}

TEST_F(Tickcount, HeldPacketsOfOneKeyAreReleasedTogetherAtTheEarlierTick)
{
    const _dword base = mReceiver->GetTickcount();
    Send("500", 7, base + 90000);
    Send("300", 7, base + 30000);
    Settle();
    EXPECT_EQ(2u, HeldNumber());
    Advance(20000);
    EXPECT_TRUE(Delivered().empty()) << "not due yet";
    Clock::AdvanceTestClock(15000);
    EXPECT_TRUE(WaitForDelivered({ "500", "300" }));
    Send("400", 7, base + 40000);
    Settle();
    EXPECT_EQ(1u, HeldNumber()) << "arriving after the others, it keeps its own tick";
    Clock::AdvanceTestClock(10000);
    EXPECT_TRUE(WaitForDelivered({ "500", "300", "400" }));
}

TEST_F(Tickcount, ADuePacketWithAHoldKeyReleasesTheHeldPacketsOfItsKeyFirst)
{
    const _dword base = mReceiver->GetTickcount();
    Send("held9", 9, base + 60000);
    Send("held8", 8, base + 60000);
    Send("due9", 9, 0);
    EXPECT_TRUE(WaitForDelivered({ "held9", "due9" }));
    EXPECT_EQ(1u, HeldNumber());
}

TEST_F(Tickcount, ATimedValueDelaysTheDeliveryTickByItsValue)
{
    mReceiver->SetTimedValue(5, 30000, 600000);
    const _dword base = mReceiver->GetTickcount();
    Send("timed", 0, base + 10000, 5);
    Advance(20000);
    EXPECT_TRUE(Delivered().empty()) << "due at +40 s, not +10 s";
    Clock::AdvanceTestClock(25000);
    EXPECT_TRUE(WaitForDelivered({ "timed" }));
}

TEST_F(Tickcount, TimedValuesStayInKeyOrderMoveWithTheClockAndExpire)
{
    mReceiver->SetTimedValue(9, 900, 600000);
    mReceiver->SetTimedValue(3, 300, 600000);
    mReceiver->SetTimedValue(6, 600, 1500);
    mReceiver->SetTimedValue(3, 150350, 600000);
    EXPECT_EQ(150350u, mReceiver->GetTimedValue(3));
    EXPECT_EQ(600u, mReceiver->GetTimedValue(6));
    EXPECT_EQ(900u, mReceiver->GetTimedValue(9));
    EXPECT_EQ(0u, mReceiver->GetTimedValue(4));

    // The clock goes back 100 s: the held tick (+200 s) and the timed values
    // follow, so the packet is due 200 s from now, not 300 s.
    const _dword base = mReceiver->GetTickcount();
    Send("moved", 0, base + 200000);
    Settle();
    mReceiver->SetTickcount(mReceiver->GetTickcount() - 100000);
    EXPECT_TRUE(Near(50350, mReceiver->GetTimedValue(3))) << mReceiver->GetTimedValue(3);
    Advance(150000);
    EXPECT_TRUE(Delivered().empty());
    Advance(60000);
    EXPECT_TRUE(WaitForDelivered({ "moved" }));

    EXPECT_TRUE(Wait([&] { return mReceiver->GetTimedValue(6) == 0; })) << "its 1.5 s ran out";
    EXPECT_NE(0u, mReceiver->GetTimedValue(9));
}

TEST_F(Tickcount, TheReceivedTickcountIsTheSendTickcountButNeverAboveTheReceivers)
{
    struct Case
    {
        _dword mSenderTickcount;
        _dword mExpected;
    };
    const Case cases[] = {
        { _RECEIVER_TICKCOUNT - 500000, _RECEIVER_TICKCOUNT - 500000 },
        { _RECEIVER_TICKCOUNT + 500000, _RECEIVER_TICKCOUNT },
    };
    int value = 70;
    for (const Case& each : cases)
    {
        mReceiver->SetTickcount(_RECEIVER_TICKCOUNT);
        mSender->SetTickcount(each.mSenderTickcount);
        mSender->SetTickValue(mSenderCid, ++value);
        Settle();
        EXPECT_TRUE(Near(each.mExpected, mReceiver->GetReceivedTickcount(mReceiverCid)))
            << mReceiver->GetReceivedTickcount(mReceiverCid);
        EXPECT_LE(mReceiver->GetReceivedTickcount(mReceiverCid), mReceiver->GetTickcount());
        EXPECT_EQ((_dword) value, mReceiver->GetReceivedTickValue(mReceiverCid));
    }
}

TEST_F(Tickcount, ASessionOutOfTickcountModeSeesTheTickHeaderAsPartOfThePayload)
{
    mReceiver->SetTickcountMode(0);
    mSender->SetTickcount(123456);
    mSender->SetTickValue(mSenderCid, 42);
    Send("body", 3, 999, 4);
    ASSERT_TRUE(Wait([&] { return Packets(1, mReceiverCid).size() == 1; }));
    const Bytes got = Packets(1, mReceiverCid)[0];
    ASSERT_EQ(sizeof(TickHeader) + 4, got.size());
    TickHeader header;
    std::memcpy(&header, got.data(), sizeof(header));
    EXPECT_EQ(3u, header.mHoldKey);
    EXPECT_TRUE(Near(123456, header.mSendTickcount)) << header.mSendTickcount;
    EXPECT_EQ(999u, header.mDeliveryTick);
    EXPECT_EQ(4u, header.mTimedKey);
    EXPECT_EQ(42u, header.mTickValue);
    EXPECT_EQ(0u, header.mZero);
    EXPECT_EQ("body", got.substr(sizeof(TickHeader)));
}

TEST_F(Tickcount, BeyondTheLimitTheOldestHeldPacketIsDroppedWithALogLine)
{
    DebugOutputCapture capture;
    mReceiver->SetHeldPacketLimits(2, 1 << 20);
    const _dword base = mReceiver->GetTickcount();
    Send("first", 0, base + 30000);
    Send("second", 0, base + 30000);
    Send("third", 0, base + 30000);
    Settle();
    EXPECT_EQ(2u, HeldNumber());
    EXPECT_TRUE(capture.ContainsPart(L"[NK] Held packets over the limit"));
    Clock::AdvanceTestClock(31000);
    EXPECT_TRUE(WaitForDelivered({ "second", "third" }));
}

TEST_F(Tickcount, ClosingAConnectionReleasesItsHeldPacketsUndelivered)
{
    const _dword buffers = Manager().GetBufferManager().GetTotalBufferNumber();
    const _dword base = mReceiver->GetTickcount();
    Send("never", 0, base + 30000);
    Send("either", 0, base + 30000);
    Settle();
    Tessik::ScopedLock lock(Lock());
    Tessik::Connection* connection = mReceiver->GetConnection(mReceiverCid);
    ASSERT_NE(nullptr, connection);
    ASSERT_EQ(2u, connection->mHeld.Number());
    mReceiver->Close(mReceiverCid, _false);
    EXPECT_EQ(0u, connection->mHeld.Number());
    EXPECT_LE(Manager().GetBufferManager().GetTotalBufferNumber(), buffers + 2) << "no held copy left";
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(Tickcount, TheInitiatorTakesTheAcceptorsTickcountAtTheHandshakeAndWithEachPong)
{
    EXPECT_TRUE(Near(mReceiver->GetTickcount(), mSender->GetTickcount()))
        << mReceiver->GetTickcount() << " " << mSender->GetTickcount();
    mReceiver->SetTickcount(2 * _RECEIVER_TICKCOUNT);
    EXPECT_FALSE(Near(mReceiver->GetTickcount(), mSender->GetTickcount()));
    Clock::AdvanceTestClock(Tessik::Connection::_PING_INTERVAL + 1);
    EXPECT_TRUE(Wait([&] { return Near(mReceiver->GetTickcount(), mSender->GetTickcount()); }))
        << mReceiver->GetTickcount() << " " << mSender->GetTickcount();
}

TEST_F(Tickcount, ADeferredSessionGetsItsReleasedPacketsOnTheThreadThatProcessesCallbacks)
{
    Manager().SetSessionDeferred(1, 1);
    const _dword base = mReceiver->GetTickcount();
    Send("later", 4, base + 30000);
    Send("first", 5, base + 30000);
    Send("now", 5, 0);
    const DWORD self = ::GetCurrentThreadId();
    DWORD deliveredOn = 0;
    Log().mOnPacket = [&](Link, const Bytes&) { deliveredOn = ::GetCurrentThreadId(); };
    EXPECT_TRUE(Wait([&] {
        Manager().ProcessCallbacks(0);
        return Delivered() == std::vector<Bytes>{ "first", "now" };
    }));
    Clock::AdvanceTestClock(31000);
    EXPECT_TRUE(Wait([&] {
        Manager().ProcessCallbacks(0);
        return Delivered() == std::vector<Bytes>{ "first", "now", "later" };
    }));
    EXPECT_EQ(self, deliveredOn);
    Log().mOnPacket = nullptr;
}

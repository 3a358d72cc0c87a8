// The sending half of reliable UDP on its own: the send queue, the window with
// slow start and congestion avoidance, duplicate acknowledgements and fast
// retransmit, the loss reactions and the retransmission time-out.
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Connections/RetransmitTimer.h"
#include "Source/Network/Connections/UDPSendQueue.h"

#include <gtest/gtest.h>

using namespace UDPTest;
using Tessik::RetransmitTimer;
using Tessik::UDPSendQueue;

namespace
{

const _dword _SEGMENT = 1280;

class SendQueueTest : public ::testing::Test
{
protected:
    SendQueueTest() : mStatistic(), mBuffers(mStatistic), mQueue(mBuffers) {}

    // number data packets of size bytes from sequence first, queued at time;
    // the first transmitted of them count as sent, the rest wait unsent.
    void Queue(_dword number, _dword size, _word first, _dword transmitted, _dword time = 1000)
    {
        for (_dword i = 0; i < number; i++)
        {
            void* buffer = ToBuffer(mBuffers, MakePacket(0xAD, (_word) (first + i), 0, Bytes(size - 24, 'x')));
            mQueue.Append(buffer, time, i < transmitted);
            mBuffers.ReleaseBuffer(buffer);
            if (i < transmitted)
                mQueue.CountTransmitted(size);
        }
    }

    UDPSendQueue::AckResult Ack(_word ack, _bool flag = _true, _dword now = 1000, _dword mode = 2)
    {
        return mQueue.ProcessAcknowledgement(ack, flag, now, mode);
    }

    // Slow start from the initial window: each released packet adds one
    // packet of window, so released packets give a window of released + 1.
    void GrowTo(_dword packets)
    {
        Queue(packets + 8, _SEGMENT, 0, packets + 8);
        Ack(0, _false);
        Ack((_word) packets);
        ASSERT_EQ((packets + 1) * _SEGMENT, mQueue.GetWindow());
    }

    Tessik::NetworkStatistic mStatistic;
    Tessik::BufferManager mBuffers;
    UDPSendQueue mQueue;
};

}

TEST_F(SendQueueTest, SlowStartDoublesPerRoundTripThenAvoidanceAddsAboutAPacket)
{
    Queue(40, _SEGMENT, 0, 40);
    EXPECT_EQ(_SEGMENT, mQueue.GetWindow());
    EXPECT_EQ(81920u, mQueue.GetThreshold());
    // Round trips of 1, 2 and 4 packets double the window each time.
    Ack(1);
    EXPECT_EQ(2 * _SEGMENT, mQueue.GetWindow());
    Ack(3);
    EXPECT_EQ(4 * _SEGMENT, mQueue.GetWindow());
    Ack(7);
    EXPECT_EQ(8 * _SEGMENT, mQueue.GetWindow());
    EXPECT_EQ(33u, mQueue.Number());
    EXPECT_EQ(33u, mQueue.GetSentIndex());
    EXPECT_EQ(33 * _SEGMENT, mQueue.GetBytesInFlight());
    // Three duplicates: threshold 5120, window threshold + 3840.
    for (int i = 0; i < 3; i++)
        Ack(7);
    EXPECT_EQ(5120u, mQueue.GetThreshold());
    EXPECT_EQ(8960u, mQueue.GetWindow());
    // Above the threshold each packet adds 1280 x 1280 / window.
    mQueue.ClearFastRetransmit();
    Ack(10);
    EXPECT_EQ(8960u + 182 + 179 + 175, mQueue.GetWindow());
}

TEST_F(SendQueueTest, TheThirdDuplicateStartsExactlyOneFastRetransmit)
{
    Queue(10, _SEGMENT, 100, 10);
    Ack(100, _false);
    for (int i = 1; i <= 2; i++)
    {
        Ack(100);
        EXPECT_FALSE(mQueue.IsFastRetransmit()) << i;
    }
    Ack(100);
    EXPECT_TRUE(mQueue.IsFastRetransmit());
    EXPECT_EQ(2560u, mQueue.GetThreshold());
    EXPECT_EQ(2560u + 3840, mQueue.GetWindow());
    mQueue.ClearFastRetransmit();
    // Further duplicates let one more packet in each, without a new loss.
    Ack(100);
    Ack(100);
    EXPECT_FALSE(mQueue.IsFastRetransmit());
    EXPECT_EQ(2560u, mQueue.GetThreshold());
    EXPECT_EQ(2560u + 3840 + 2 * _SEGMENT, mQueue.GetWindow());
    // Without the ack flag an equal acknowledgement is no duplicate.
    Ack(100, _false);
    EXPECT_EQ(5u, mQueue.GetDuplicates());
    EXPECT_EQ(10u, mQueue.Number());
}

TEST_F(SendQueueTest, APartialAcknowledgementAfterFastRetransmitRetransmitsAgain)
{
    Queue(10, _SEGMENT, 0, 10);
    Ack(0, _false);
    for (int i = 0; i < 3; i++)
        Ack(0);
    mQueue.ClearFastRetransmit();
    Ack(1);
    EXPECT_TRUE(mQueue.IsFastRetransmit());
    mQueue.ClearFastRetransmit();
    for (int i = 0; i < 3; i++)
        Ack(1);
    mQueue.ClearFastRetransmit();
    Ack(5);
    EXPECT_FALSE(mQueue.IsFastRetransmit());
    EXPECT_EQ(0u, mQueue.GetDuplicates());
}

struct LossCase
{
    _dword mPackets;    // window in packets before the loss
    _dword mThreshold;  // half the window rounded to whole packets, halves up, at least 2
};

class LossReactionTest : public SendQueueTest, public ::testing::WithParamInterface<LossCase>
{
};

TEST_P(LossReactionTest, ThresholdIsHalfTheWindowInWholePackets)
{
    GrowTo(GetParam().mPackets - 1);
    mQueue.ReactToLoss(_false, 2);
    EXPECT_EQ(GetParam().mThreshold, mQueue.GetThreshold());
    EXPECT_EQ(std::min(GetParam().mThreshold + 3840, 81920u), mQueue.GetWindow());
}

INSTANTIATE_TEST_SUITE_P(Windows, LossReactionTest,
                         ::testing::Values(LossCase{ 1, 2560 }, LossCase{ 3, 2560 }, LossCase{ 10, 6400 },
                                           LossCase{ 11, 7680 }, LossCase{ 64, 40960 }));

TEST_F(SendQueueTest, ATimeOutShrinksTheWindowAndSendsEverythingAgain)
{
    GrowTo(9);
    mQueue.ReactToLoss(_true, 2);
    EXPECT_EQ(_SEGMENT, mQueue.GetWindow());
    EXPECT_EQ(6400u, mQueue.GetThreshold());
    EXPECT_EQ(0u, mQueue.GetBytesInFlight());
    EXPECT_EQ(0u, mQueue.GetSentIndex());
    // What was sent before the time-out may still be acknowledged: the
    // counters stay at zero instead of running below it.
    Ack(12);
    EXPECT_EQ(0u, mQueue.GetBytesInFlight());
    EXPECT_EQ(0u, mQueue.GetSentIndex());
    EXPECT_EQ(5u, mQueue.Number());
}

TEST_F(SendQueueTest, AboveTransferModeTwoALossKeepsTheWindow)
{
    GrowTo(9);
    mQueue.ReactToLoss(_true, 3);
    EXPECT_EQ(10 * _SEGMENT, mQueue.GetWindow());
    EXPECT_EQ(81920u, mQueue.GetThreshold());
    EXPECT_EQ(0u, mQueue.GetSentIndex());
    for (int i = 0; i < 3; i++)
        Ack(9, _true, 1000, 3);
    EXPECT_TRUE(mQueue.IsFastRetransmit());
    EXPECT_EQ(10 * _SEGMENT, mQueue.GetWindow());
}

TEST_F(SendQueueTest, NoAcknowledgementFreesMorePacketsThanWereSent)
{
    Queue(5, 200, 65534, 2);
    // Beyond the queue: nothing at all.
    EXPECT_EQ(0u, Ack(4, _false).mReleased);
    EXPECT_EQ(5u, mQueue.Number());
    // Within the queue but beyond the two transmitted: only those two.
    EXPECT_EQ(2u, Ack(3, _false).mReleased);
    EXPECT_EQ(3u, mQueue.Number());
    EXPECT_EQ(0u, mQueue.GetSentIndex());
    EXPECT_EQ(0u, mQueue.GetBytesInFlight());
    EXPECT_EQ(0, mQueue.At(0)->mSequence);
}

TEST_F(SendQueueTest, AWaitingPacketKeepsItsWireHeaderAndItsFirstSendMarksItSent)
{
    Queue(3, 200, 0, 1, 1000);
    for (_dword position = 0; position < 3; position++)
        EXPECT_EQ(Tessik::Packet::_PACKET_VERSION, mQueue.At(position)->mVersion) << position;
    EXPECT_TRUE(mQueue.IsSent(0));
    EXPECT_FALSE(mQueue.IsSent(1));
    EXPECT_FALSE(mQueue.IsSent(3)) << "beyond the queue";
    mQueue.StampFirstSend(1, 1200);
    mQueue.CountTransmitted(200);
    EXPECT_TRUE(mQueue.IsSent(1));
    EXPECT_FALSE(mQueue.IsSent(2));
    EXPECT_EQ(1u, Ack(1, _false).mReleased);
    // The sample of the packet that waited counts from its first send.
    const UDPSendQueue::AckResult result = Ack(2, _false, 1400);
    EXPECT_EQ(1u, result.mReleased);
    EXPECT_EQ(100u, result.mSample);
    EXPECT_EQ(0u, Ack(3, _false).mReleased) << "the packet that never left stays";
    EXPECT_EQ(Tessik::Packet::_PACKET_VERSION, mQueue.At(0)->mVersion);
}

TEST_F(SendQueueTest, TheFirstReleasedPacketGivesHalfItsAgeAsLatencySample)
{
    Queue(3, 100, 0, 3, 1000);
    UDPSendQueue::AckResult result = Ack(2, _false, 1301);
    EXPECT_EQ(2u, result.mReleased);
    EXPECT_TRUE(result.mHasSample);
    EXPECT_EQ(150u, result.mSample);
    // Queued "after" now: a sample of 0.
    result = Ack(3, _false, 999);
    EXPECT_EQ(1u, result.mReleased);
    EXPECT_TRUE(result.mHasSample);
    EXPECT_EQ(0u, result.mSample);
}

TEST_F(SendQueueTest, AnEmptyQueueIgnoresAcknowledgementsAndResetReleasesBuffers)
{
    EXPECT_EQ(0u, Ack(7).mReleased);
    EXPECT_EQ(0xFFFF, mQueue.GetLastAcknowledgement());
    Queue(4, 300, 0, 4);
    EXPECT_EQ(4u, mBuffers.GetTotalBufferNumber());
    mQueue.Reset();
    EXPECT_EQ(0u, mQueue.Number());
    EXPECT_EQ(0u, mBuffers.GetTotalBufferNumber());
    EXPECT_EQ(_SEGMENT, mQueue.GetWindow());
    EXPECT_EQ(0xFFFF, mQueue.GetLastAcknowledgement());
}

TEST(RetransmitTimer, TimeOutIsTwiceTheLatencyPlus100WithinItsBounds)
{
    const struct
    {
        int mLatency;
        _dword mTimeout;
    } cases[] = { { -1, 500 }, { 0, 500 }, { 200, 500 }, { 300, 700 }, { 700, 1500 }, { 5000, 1500 } };
    for (const auto& c : cases)
        EXPECT_EQ(c.mTimeout, RetransmitTimer::GetTimeout(c.mLatency)) << c.mLatency;
    RetransmitTimer timer(0xFFFFFF00);
    EXPECT_FALSE(timer.IsDue(0xFFFFFF00 + 1499, 700));
    EXPECT_TRUE(timer.IsDue(0xFFFFFF00 + 1500, 700)); // across the clock's wrap
}

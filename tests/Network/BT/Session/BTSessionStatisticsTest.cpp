// The statistics of a BT session: what the traffic bookkeeping counts, the
// printed summary, and the two kinds of reset.
#include "tests/Network/BT/Support/BTSessionFixture.h"

#include "tests/Support/DebugOutputCapture.h"

using namespace Tessik;
using BTTest::BTSessionFixture;

TEST_F(BTSessionFixture, TrafficIsCountedPrintedAndReset)
{
    BTSession* session = CreateSession(7);
    ASSERT_NE(nullptr, session);
    // The capture has to exist before PrintStatistics runs, since the checks below search what it
    // caught.
    DebugOutputCapture capture;
    {
        ScopedLock lock(Lock());
        // No link: the traffic is booked for the empty address.
        session->RecordDownload(0, 3000);
        session->RecordUpload(0, 500);
        session->RecordUpload(0, 500);
        const BTStatistics& statistics = *session->GetStatistics();
        EXPECT_EQ(3000u, statistics.mDataDown);
        EXPECT_EQ(1000u, statistics.mDataUp);
        // Requests count calls, not bytes: two uploads of 500 bytes make 2 requests and 1000
        // bytes.
        EXPECT_EQ(2u, statistics.mRequestsUp);
        EXPECT_EQ(3000u, statistics.mDownSamples[0]);
        EXPECT_EQ(1000u, statistics.mUpSamples[0]);
        // The three bookings share address 0, so they end up in one peer entry.
        ASSERT_EQ(1u, statistics.mPeersTotal.Number());
        EXPECT_EQ(1000u, statistics.mPeersTotal[0].mBytesUp);
    }
    session->PrintStatistics();
    EXPECT_TRUE(capture.Contains(L"[BT] BT Session Statistic\r\n"));
    EXPECT_TRUE(capture.Contains(L"  Total Peer Number : 1\r\n"));
    // The figure matches 3000 bytes down over a received count of 1: 3000 / 1 * 100 = 300000.0.
    EXPECT_TRUE(capture.Contains(L"  Useful Data Rate 300000.0%\r\n"));

    // Kind 1 empties the list of current peers and keeps the totals; kind 0 below clears those as
    // well.
    session->ResetStatistics(1);
    EXPECT_EQ(0u, session->GetStatistics()->mPeersNow.Number());
    EXPECT_EQ(1u, session->GetStatistics()->mPeersTotal.Number());
    EXPECT_EQ(3000u, session->GetStatistics()->mDataDown);
    session->ResetStatistics(0);
    const BTStatistics& cleared = *session->GetStatistics();
    // A full reset leaves the duration and the received count at 1, not 0.
    EXPECT_EQ(1u, cleared.mDuration);
    EXPECT_EQ(1u, cleared.mReceived);
    EXPECT_EQ(0u, cleared.mDataDown);
    EXPECT_EQ(0u, cleared.mDownSamples[0]);
    EXPECT_EQ(0u, cleared.mPeersTotal.Number());
}

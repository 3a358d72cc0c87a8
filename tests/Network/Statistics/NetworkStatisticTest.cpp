// The process-wide counter block and its report, and a session's bucketed
// history.
#include "Source/Common/System/Clock.h"
#include "Source/Network/Statistics/NetworkStatistic.h"
#include "Source/Network/Statistics/NetworkStatistics.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Tessik::NetworkStatistic;
using Tessik::NetworkStatistics;

namespace
{

// The capture is created before Print runs, so it is in place when the report is written. The
// report comes back as one element per line, each with its line break, which lets the tests
// compare by index.
std::vector<std::wstring> ReportOf(const NetworkStatistic& statistic)
{
    DebugOutputCapture capture;
    statistic.Print();
    return capture.Texts();
}

}

TEST(NetworkStatistic, GaugesKeepTheirMaximumAndNeverFallBelowZero)
{
    NetworkStatistic statistic;
    statistic.Reset();
    EXPECT_EQ(1u, statistic.mDuration);
    // Two operations of type 3 and one of type 6 are open at once after these posts, so slot 3
    // peaks at 2 while slot 0, which sums over the types, peaks at 3.
    statistic.CountOperationPosted(3);
    statistic.CountOperationPosted(3);
    statistic.CountOperationPosted(6);
    statistic.CountOperationFinished(3);
    statistic.CountOperationFinished(3);
    // This is one finish more than was posted for type 3. The gauge is unsigned, so going below 0
    // would wrap to a huge value.
    statistic.CountOperationFinished(3);
    // Types 0 and 7 lie outside the 1 to 6 that the report lists. Slot 0 is expected to end at 1,
    // which matches the one type 6 operation left open.
    statistic.CountOperationPosted(0);
    statistic.CountOperationPosted(7);
    EXPECT_EQ(0u, statistic.mOperations[3].mUsed);
    EXPECT_EQ(2u, statistic.mOperations[3].mMaximal);
    EXPECT_EQ(1u, statistic.mOperations[0].mUsed);
    EXPECT_EQ(3u, statistic.mOperations[0].mMaximal);
    statistic.CountSocketCreated();
    statistic.CountSocketCreated();
    EXPECT_EQ(2u, statistic.mTotalSocketUsed);
    EXPECT_EQ(2u, statistic.mMaxSocketUsed);
}

TEST(NetworkStatistic, ReportListsEveryCounterAndOmitsTheResentRateWithoutResends)
{
    NetworkStatistic statistic;
    statistic.Reset();
    // 3723000 ms is 3600 + 120 + 3 seconds, hence 001:02:03 in the report.
    statistic.mDuration = 3723000;
    for (_dword type = 1; type <= 6; type++)
        statistic.mOperations[type].mMaximal = type * 10;
    // The values set in this test differ from one another, so a counter printed under the wrong
    // label fails the comparison.
    statistic.mTotalSocketUsed = 7;
    statistic.mMaxSocketUsed = 3;
    statistic.mTotalConnectionUsed = 5;
    statistic.mMaxConnectionUsed = 2;
    // The pair holds the number of calls, then the bytes: 2048 / 1024 gives 2.00 KB over 4 times.
    // The 3 * 1024 * 1024 bytes below reach the next unit and print as 3.00 MB.
    statistic.mTCPSend = { 4, 2048 };
    statistic.mUDPReceive = { 9, 3 * 1024 * 1024 };
    statistic.mUDPInOrder = 11;
    statistic.mUDPInDisorder = 12;
    statistic.mUDPDropped = 13;
    const std::vector<std::wstring> expected = {
        L"[NK] Network Statistic\r\n",
        L"  Total Duration : 001:02:03\r\n",
        L"  Maximal TCP Accept Operation : 10\r\n",
        L"  Maximal TCP Connect Operation : 20\r\n",
        L"  Maximal TCP Send Operation : 30\r\n",
        L"  Maximal TCP Receive Operation : 40\r\n",
        L"  Maximal UDP Send Operation : 50\r\n",
        L"  Maximal UDP Receive Operation : 60\r\n",
        L"  Total Socket Used : 7\r\n",
        L"  Maximal Socket Used : 3\r\n",
        L"  Total Connection Used : 5\r\n",
        L"  Maximal Connection Used : 2\r\n",
        L"  Total TCP Send : 2.00 KB (4 Time)\r\n",
        L"  Total TCP Receive : 0.00 KB (0 Time)\r\n",
        L"  Total UDP Send : 0.00 KB (0 Time)\r\n",
        L"  Total UDP Resend : 0.00 KB (0 Time)\r\n",
        L"  Total UDP Receive : 3.00 MB (9 Time)\r\n",
        L"  Received Packets In Order (UDP) : 11\r\n",
        L"  Received Packets In Disorder (UDP) : 12\r\n",
        L"  Received Packets Droped (UDP) : 13\r\n",
    };
    EXPECT_EQ(expected, ReportOf(statistic));
}

TEST(NetworkStatistic, ReportShowsTheResentRateOnceBytesWereResent)
{
    NetworkStatistic statistic;
    statistic.Reset();
    // Both ratios come to 2.5%: 1000 of 40000 bytes and 5 of 200 sends.
    statistic.mUDPSend = { 200, 40000 };
    statistic.mUDPResend = { 5, 1000 };
    const std::vector<std::wstring> report = ReportOf(statistic);
    // The 20 lines of the plain report plus the rate line make 21. The assertion stops the test
    // here if the report is shorter, as index 17 would then be read out of bounds.
    ASSERT_EQ(21u, report.size());
    EXPECT_EQ(L"  UDP Resent Rate (Bytes/Time) : 2.5% / 2.5% \r\n", report[17]);
}

TEST(NetworkStatistics, SumsCoverTheWholeIntervalsAskedForUpToTheHistory)
{
    const _dword start = Tessik::Clock::GetTickCount();
    NetworkStatistics statistics;
    statistics.Initialize(1000, 10);
    // Each round fills the current bucket with one packet of 100 + second bytes and then closes
    // it. Twelve closed intervals overrun the ten buckets, and the last Advance leaves an empty
    // current one for the 7 bytes sent afterwards.
    for (_dword second = 0; second < 12; second++)
    {
        statistics.CountSent(100 + second);
        statistics.CountReceived(1);
        statistics.Advance(start + (second + 1) * 1000);
    }
    statistics.CountSent(7);
    struct Case
    {
        _dword mSeconds;
        _dword mBytes;
    };
    // Buckets, current first: 7, 111, 110, ..., 103 (the two oldest are gone).
    const Case cases[] = { { 0, 0 }, { 1, 7 }, { 2, 118 }, { 3, 228 }, { 10, 7 + 111 + 110 + 109 + 108 + 107 + 106 + 105 + 104 + 103 },
                           { 60, 7 + 111 + 110 + 109 + 108 + 107 + 106 + 105 + 104 + 103 } };
    // Asking for 0 seconds gives 0, and asking for 60 gives the same 970 bytes as 10, because the
    // sum stops at the end of the history.
    for (const Case& each : cases)
        EXPECT_EQ(each.mBytes, statistics.GetBytesSent(each.mSeconds)) << each.mSeconds;
    EXPECT_EQ(10u, statistics.GetPacketsSent(10));
    // The current bucket has a sent packet but no received one, so this count is one lower than
    // that of the sent packets.
    EXPECT_EQ(9u, statistics.GetPacketsReceived(10));
    // The array is longer than the history of ten, so cell 10 shows that nothing but 0 stands
    // behind the oldest bucket.
    _dword copied[12] = {};
    statistics.CopyBytesSent(copied, 12);
    EXPECT_EQ(7u, copied[0]);
    EXPECT_EQ(103u, copied[9]);
    EXPECT_EQ(0u, copied[10]);
}

TEST(NetworkStatistics, AShiftNeedsAWholeIntervalAndLatencySamplesMovePerSample)
{
    const _dword start = Tessik::Clock::GetTickCount();
    NetworkStatistics statistics;
    statistics.Initialize(1000, 3);
    statistics.CountSent(5);
    // One millisecond short of the interval, so the 5 bytes must still be in the current bucket.
    statistics.Advance(start + 999);
    EXPECT_EQ(5u, statistics.GetBytesSent(1));
    // No Advance separates the two samples: each AddLatency shifts the latency history itself,
    // leaving the newest at index 0.
    statistics.AddLatency(30);
    statistics.AddLatency(40);
    _dword latencies[3] = {};
    statistics.CopyLatencies(latencies, 3);
    EXPECT_EQ(40u, latencies[0]);
    EXPECT_EQ(30u, latencies[1]);
    EXPECT_EQ(0u, latencies[2]);
    statistics.Reset();
    EXPECT_EQ(0u, statistics.GetBytesSent(3));
}

TEST(NetworkStatistics, NoBucketsMeansNoHistory)
{
    NetworkStatistics statistics;
    statistics.Initialize(1000, 0);
    statistics.CountSent(5);
    statistics.AddLatency(3);
    statistics.Advance(1u << 30);
    EXPECT_EQ(0u, statistics.GetCount());
    EXPECT_EQ(0u, statistics.GetBytesSent(10));
    // The nines would be overwritten by a copy that wrote zeros for a missing history.
    _dword untouched[2] = { 9, 9 };
    statistics.CopyLatencies(untouched, 2);
    EXPECT_EQ(9u, untouched[0]);
}

TEST(NetworkStatistics, SlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    // The thiscall attribute makes a plain pointer follow the member function convention, with the
    // object passed as an explicit first argument.
    typedef void(__attribute__((thiscall)) * InitializeSlot)(void*, _dword, _dword);
    typedef _dword(__attribute__((thiscall)) * GetSlot)(void*);
    typedef _dword(__attribute__((thiscall)) * SumSlot)(void*, _dword);
    typedef void(__attribute__((thiscall)) * CopySlot)(void*, _dword*, _dword);
    NetworkStatistics statistics;
    // The table is read through the interface pointer, whose first word points to it. The indices
    // below fix the order of the virtual methods, so inserting or moving one in the interface
    // breaks this test.
    Tessik::INetworkStatistics* face = &statistics;
    void* const* slots = *reinterpret_cast<void* const* const*>(face);
    reinterpret_cast<InitializeSlot>(slots[0])(face, 500, 4);
    EXPECT_EQ(500u, reinterpret_cast<GetSlot>(slots[1])(face));
    EXPECT_EQ(4u, reinterpret_cast<GetSlot>(slots[2])(face));
    statistics.CountReceived(70);
    // One receipt of 70 bytes tells the neighbouring slots apart: slot 7 sums bytes and gives 70,
    // slot 6 counts packets and gives 1.
    EXPECT_EQ(70u, reinterpret_cast<SumSlot>(slots[7])(face, 1));
    EXPECT_EQ(1u, reinterpret_cast<SumSlot>(slots[6])(face, 1));
    statistics.AddLatency(12);
    _dword latencies[1] = {};
    reinterpret_cast<CopySlot>(slots[12])(face, latencies, 1);
    EXPECT_EQ(12u, latencies[0]);
}

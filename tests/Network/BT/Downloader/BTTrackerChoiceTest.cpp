// Which tracker a BT downloader connects to, from the latencies its pings
// measured: TCP pays 2000 ms, ties go to the earlier entry, nothing is chosen
// while a tracker is unmeasured, and a failed tracker is never chosen.
#include "Source/Network/BT/Downloader/BTTrackerChoice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;

namespace
{

// Runs BTTrackerChoice over small hand-made tracker lists. Each row of the first test becomes an
// array of entries on loopback, which Choose judges by returning a verdict and writing the chosen
// position into its second argument. The second test looks entries up again with Find. Positions
// count from 0 in the order of appending, which is what the tie rows depend on.
const int U = BTTrackerEntry::_UNMEASURED;
const int F = BTTrackerEntry::_FAILED;

struct Tracker
{
    _word mType;
    int mLatency;
};

struct Case
{
    // Shown by SCOPED_TRACE when a check in this row fails.
    const char* mWhat;
    std::vector<Tracker> mTrackers;
    _dword mResult;
    // Compared only when mResult is CHOSEN; the 0 in the other rows is a filler.
    _dword mIndex;
};

TEST(BTTrackerChoice, TheFastestAnsweringTrackerIsChosenWithTCPPaying2000ms)
{
    const _word TCP = Address::_TYPE_TCP, UDP = Address::_TYPE_UDP;
    const _dword CHOSEN = BTTrackerChoice::_CHOSEN, WAIT = BTTrackerChoice::_WAIT, NONE = BTTrackerChoice::_NONE;
    // Worked sums: TCP at 30 ms counts as 2030, so UDP at 100 wins and UDP at 2100 loses. UDP at
    // 2030 is an exact tie, which goes to entry 0.
    const Case cases[] = {
        { "TCP 30 ms, UDP 100 ms: UDP", { { TCP, 30 }, { UDP, 100 } }, CHOSEN, 1 },
        { "UDP 100 ms, TCP 30 ms: UDP", { { UDP, 100 }, { TCP, 30 } }, CHOSEN, 0 },
        { "TCP 30 ms, UDP 2100 ms: TCP", { { TCP, 30 }, { UDP, 2100 } }, CHOSEN, 0 },
        { "TCP 30 ms, UDP 2030 ms: the earlier", { { TCP, 30 }, { UDP, 2030 } }, CHOSEN, 0 },
        { "two UDP at 50 ms: the earlier", { { UDP, 50 }, { UDP, 50 } }, CHOSEN, 0 },
        { "one unmeasured: wait", { { UDP, 10 }, { TCP, U } }, WAIT, 0 },
        { "nothing measured: wait", { { UDP, U }, { UDP, U } }, WAIT, 0 },
        { "no tracker: none", {}, NONE, 0 },
        { "all failed: none", { { UDP, F }, { TCP, F } }, NONE, 0 },
        { "failed UDP beside a slow TCP: TCP", { { UDP, F }, { TCP, 3500 } }, CHOSEN, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        Array<BTTrackerEntry> entries(4, 4);
        // Counting up gives every entry its own address, even two of the same type.
        _word port = 9000;
        for (const Tracker& tracker : c.mTrackers)
        {
            const BTTrackerEntry entry = { { 0x7F000001, tracker.mType, port++ }, tracker.mLatency };
            entries.Append(entry);
        }
        // No row has this many trackers, so a CHOSEN verdict that left the index unwritten would
        // fail the comparison.
        _dword index = 99;
        EXPECT_EQ(c.mResult, BTTrackerChoice::Choose(entries, index));
        if (c.mResult == CHOSEN)
        {
            EXPECT_EQ(c.mIndex, index);
        }
    }
}

TEST(BTTrackerChoice, EntriesAreFoundByAddressTypeAndPort)
{
    Array<BTTrackerEntry> entries(4, 4);
    const BTTrackerEntry first = { { 0x7F000001, Address::_TYPE_UDP, 9000 }, U };
    entries.Append(first);
    const Address same = { 0x7F000001, Address::_TYPE_UDP, 9000 };
    // Each of these differs from the stored entry in exactly one field: the type, the port, then
    // the IP.
    const Address others[] = { { 0x7F000001, Address::_TYPE_TCP, 9000 },
                               { 0x7F000001, Address::_TYPE_UDP, 9001 },
                               { 0x7F000002, Address::_TYPE_UDP, 9000 } };
    EXPECT_EQ(0u, BTTrackerChoice::Find(entries, same));
    for (const Address& other : others)
        EXPECT_EQ(Array<BTTrackerEntry>::_INDEX_NONE, BTTrackerChoice::Find(entries, other));
}

}

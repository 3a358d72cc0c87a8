// How fast a peer link delivers and what it may be asked for at once, on
// the times the tests give.
#include "Source/Network/BT/Peers/BTLinkRate.h"

#include <gtest/gtest.h>

using namespace Tessik;

namespace
{

const _dword T = 0x12345;  // the time of a link's first piece

// A link's rate comes from the pieces it delivers while it owes more; what
// it is asked for at once is what that rate delivers in a quarter second,
// between 16 KiB and 256 KiB, and 256 KiB while it is not measured.
TEST(BTLinkRate, ALinkIsAskedForWhatItDeliversWithinItsHorizon)
{
    struct Case
    {
        const char* mName;
        _dword mBytesPerStep;  // every 10 ms
        _dword mSteps;
        _dword mAskLimit;
    } cases[] = {
        { "not measured yet", 1024, 5, 0x40000 },
        { "100 KB/s", 1000, 30, 25000 },
        { "10 KB/s", 100, 30, 0x4000 },
        { "10 MB/s", 100000, 30, 0x40000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        BTLinkRate rate;
        for (_dword step = 0; step <= c.mSteps; step++)
            rate.OnAccepted(c.mBytesPerStep, T + step * 10, _true);
        EXPECT_EQ(c.mAskLimit, rate.GetAskLimit());
    }
}

// A link that owes nothing closes its window: the time it then waits for
// requests never counts as slowness.
TEST(BTLinkRate, TimeWithoutRequestsIsNotCounted)
{
    BTLinkRate rate;
    rate.OnAccepted(1000, T, _true);
    rate.OnAccepted(100000, T + 100, _false);
    EXPECT_EQ(1000000u, rate.mBytesPerSecond);
    rate.OnAccepted(1000, T + 5000, _true);
    rate.OnAccepted(100000, T + 5100, _true);
    EXPECT_EQ(1000000u, rate.mBytesPerSecond);
    EXPECT_EQ(100u, rate.ExpectedMs(100000));
    EXPECT_EQ((_dword) BTLinkRate::_UNKNOWN, BTLinkRate().ExpectedMs(100000));
}

}

// The step clocks of the connection manager: each step is due on its own
// limit, exactly on the limit only where the step runs "at least" a period,
// and a step taken restarts only its own clock.
#include "Source/Network/BT/Peers/BTConnectionClocks.h"

#include <gtest/gtest.h>

using namespace Tessik;

namespace
{

typedef _bool (*Step)(BTConnectionClocks& clocks, _dword now);

struct StepCase
{
    const char* mName;
    Step mTake;
    _dword mLimit;  // the last time after a step at which the next is not due
};

const StepCase sSteps[] = {
    { "samples", [](BTConnectionClocks& c, _dword now) { return c.TakeSampleStep(now); }, 999 },
    { "stale requests", [](BTConnectionClocks& c, _dword now) { return c.TakeRequestsForget(now); }, 9999 },
    { "misses", [](BTConnectionClocks& c, _dword now) { return c.TakeMissesForget(now); }, 299999 },
    { "drop pass", [](BTConnectionClocks& c, _dword now) { return c.TakeDropPass(now); }, 180000 },
    { "black list", [](BTConnectionClocks& c, _dword now) { return c.TakeBlackListClear(now); }, 300000 },
    { "record expiry", [](BTConnectionClocks& c, _dword now) { return c.TakeRecordExpiry(now); }, 1800000 },
    { "connect pass", [](BTConnectionClocks& c, _dword now) { return c.TakeConnectPass(now, 8000, _false); }, 7999 },
};

}

TEST(BTConnectionClocksTest, EachStepIsDueJustAfterItsLimitAndRestartsItsClock)
{
    const _dword start = 4000000;
    for (const StepCase& step : sSteps)
    {
        SCOPED_TRACE(step.mName);
        BTConnectionClocks clocks;
        ASSERT_TRUE(step.mTake(clocks, start));
        EXPECT_FALSE(step.mTake(clocks, start + step.mLimit));
        EXPECT_TRUE(step.mTake(clocks, start + step.mLimit + 1));
        EXPECT_FALSE(step.mTake(clocks, start + step.mLimit + 1));
        // Counted from the step just taken.
        EXPECT_TRUE(step.mTake(clocks, start + 2 * step.mLimit + 2));
    }
}

TEST(BTConnectionClocksTest, AForcedConnectPassRunsAtOnceAndRestartsThePeriod)
{
    BTConnectionClocks clocks;
    ASSERT_TRUE(clocks.TakeConnectPass(50000, 8000, _false));
    EXPECT_TRUE(clocks.TakeConnectPass(50001, 8000, _true));
    EXPECT_FALSE(clocks.TakeConnectPass(58000, 8000, _false));
    EXPECT_TRUE(clocks.TakeConnectPass(58001, 8000, _false));
}

TEST(BTConnectionClocksTest, ClearingTheBlackListAndExpiringRecordsShareOneClock)
{
    BTConnectionClocks clocks;
    ASSERT_TRUE(clocks.TakeRecordExpiry(1800001));
    EXPECT_FALSE(clocks.TakeBlackListClear(1800001 + 300000));
    EXPECT_TRUE(clocks.TakeBlackListClear(1800001 + 300001));
    // The other clocks did not move.
    EXPECT_TRUE(clocks.TakeSampleStep(1800001));
    EXPECT_TRUE(clocks.TakeDropPass(1800001));
}

// The engine clock as every test program runs it: frozen at the start, moved
// only by the test.
#include "Common/Clock.h"

#include <gtest/gtest.h>
#include <windows.h>

using Tessik::Clock;

namespace
{

// Returns once the real clock has moved on by milliseconds.
void LetRealTimePass(_dword milliseconds)
{
    const _dword start = Clock::GetRealTickCount();
    while (Clock::GetRealTickCount() - start < milliseconds)
        ::Sleep(1);
}

}

TEST(ClockTest, BothClocksStandStillWhileRealTimePasses)
{
    const _dword tick = Clock::GetTickCount();
    const double precise = Clock::GetPreciseMilliseconds();
    LetRealTimePass(20);
    EXPECT_EQ(tick, Clock::GetTickCount());
    EXPECT_EQ(precise, Clock::GetPreciseMilliseconds());
}

TEST(ClockTest, TheTestsAdvanceMovesBothClocksByExactlyItsAmount)
{
    const _dword tick = Clock::GetTickCount();
    const double precise = Clock::GetPreciseMilliseconds();
    Clock::AdvanceTestClock(90 * 60 * 1000);
    EXPECT_EQ(tick + 90u * 60 * 1000, Clock::GetTickCount());
    EXPECT_DOUBLE_EQ(precise + 90.0 * 60 * 1000, Clock::GetPreciseMilliseconds());
}

// A second freeze keeps the clock where the first one left it.
TEST(ClockTest, FreezingAgainChangesNothing)
{
    const _dword tick = Clock::GetTickCount();
    LetRealTimePass(2);
    Clock::FreezeTestClock();
    EXPECT_EQ(tick, Clock::GetTickCount());
}

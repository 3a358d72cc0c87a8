// The engine clock as every test program runs it: frozen at the start, moved
// only by the test.
#include "Source/Common/System/Clock.h"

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

// The calendar moves by the whole seconds of every advance taken together; a
// set-back moves only the calendar.
TEST(ClockTest, TheCalendarFollowsTheAdvancesInWholeSecondsAndASetBackMovesOnlyIt)
{
    const struct
    {
        _dword advance;
        _dword setBack;
        _dword seconds; // calendar seconds after the step, from the start
        _dword milliseconds; // tick after the step, from the start
    } steps[] = {
        { 0, 0, 0, 0 },         { 999, 0, 0, 999 },  { 1, 0, 1, 1000 },       { 500, 0, 1, 1500 },
        { 500, 0, 2, 2000 },    { 0, 5, 0xFFFFFFFD, 2000 }, { 60000, 0, 57, 62000 }, { 0, 57, 0, 62000 },
    };
    // On to the start of a calendar second, so that the steps count from it.
    const _dword before = Clock::GetCalendarSeconds();
    while (Clock::GetCalendarSeconds() == before)
        Clock::AdvanceTestClock(1);
    const _dword calendar = Clock::GetCalendarSeconds();
    const _dword tick = Clock::GetTickCount();
    EXPECT_NE(0u, calendar);
    for (const auto& step : steps)
    {
        Clock::AdvanceTestClock(step.advance);
        Clock::SetBackTestCalendar(step.setBack);
        EXPECT_EQ(step.seconds, Clock::GetCalendarSeconds() - calendar) << step.advance << "/" << step.setBack;
        EXPECT_EQ(step.milliseconds, Clock::GetTickCount() - tick) << step.advance << "/" << step.setBack;
    }
}

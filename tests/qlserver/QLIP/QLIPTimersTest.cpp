// The processor's timers on the frozen engine clock: ids, due times, one
// timer per run, and removal of the one cached as next.
#include "qlserver/clienthelper/QLIP/QLIPTimers.h"

#include "Source/Common/System/Clock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace QLFC::QLIP;

namespace
{

struct TimerRun
{
    QLIPTimers* mTimers;
    std::vector<_dword> mFired;
    // Zero removes nothing, since the ids seen here start at (kind << 16) + 1.
    _dword mRemoveWhenFired;
};

// The user value carries the address of the TimerRun, which fits a _dword only where pointers have
// 32 bits.
void RecordTimer(_dword id, _dword user)
{
    TimerRun* run = reinterpret_cast<TimerRun*>(user);
    run->mFired.push_back(id);
    if (run->mRemoveWhenFired == id)
        run->mTimers->Remove(id);
}

class QLIPTimersTest : public ::testing::Test
{
protected:
    _dword Add(_dword interval) { return mTimers.Add(2, RecordTimer, (_dword) &mRun, interval); }

    QLIPTimers mTimers;
    TimerRun mRun = { &mTimers, {}, 0 };
};

}

TEST_F(QLIPTimersTest, IdsCountWithinTheSessionKind)
{
    EXPECT_EQ((2u << 16) + 1, Add(1000));
    EXPECT_EQ((2u << 16) + 2, Add(1000));
    // One counter serves all kinds: the third timer gets number 3 even though it is the first of
    // kind 3, so its id is 196611.
    EXPECT_EQ((3u << 16) + 3, mTimers.Add(3, RecordTimer, 0, 1000));
}

TEST_F(QLIPTimersTest, TimersDueTogetherFireOnSuccessiveRunsAndRepeat)
{
    const _dword first = Add(1000);
    const _dword second = Add(1000);
    mTimers.Run();
    EXPECT_TRUE(mRun.mFired.empty());
    // One past the interval, so the timers are due whether or not the exact deadline counts.
    Tessik::Clock::AdvanceTestClock(1001);
    mTimers.Run();
    EXPECT_EQ(std::vector<_dword>({ first }), mRun.mFired);
    // The clock stands still, yet the second timer fires: a run handles one timer and leaves the
    // other due.
    mTimers.Run();
    EXPECT_EQ(std::vector<_dword>({ first, second }), mRun.mFired);
    mTimers.Run();
    EXPECT_EQ(2u, mRun.mFired.size());
    Tessik::Clock::AdvanceTestClock(1001);
    mTimers.Run();
    mTimers.Run();
    EXPECT_EQ(std::vector<_dword>({ first, second, first, second }), mRun.mFired);
}

TEST_F(QLIPTimersTest, RemovingTheNextTimerCachesTheOneDueAfterIt)
{
    const _dword soon = Add(1000);
    const _dword later = Add(5000);
    EXPECT_TRUE(mTimers.Remove(soon));
    EXPECT_FALSE(mTimers.Remove(soon));
    Tessik::Clock::AdvanceTestClock(1001);
    mTimers.Run();
    EXPECT_TRUE(mRun.mFired.empty());
    // 5001 in total, past the later timer's 5000. It would stay silent if removing the first had
    // left no next timer cached.
    Tessik::Clock::AdvanceTestClock(4000);
    mTimers.Run();
    EXPECT_EQ(std::vector<_dword>({ later }), mRun.mFired);
}

TEST_F(QLIPTimersTest, ATimerMayRemoveItselfWhenItFires)
{
    mRun.mRemoveWhenFired = Add(1000);
    Tessik::Clock::AdvanceTestClock(1001);
    mTimers.Run();
    EXPECT_EQ(1u, mRun.mFired.size());
    // Run must cope with the entry vanishing during its own callback, and must not put it back to
    // repeat.
    EXPECT_FALSE(mTimers.HasTimers());
    Tessik::Clock::AdvanceTestClock(1001);
    mTimers.Run();
    EXPECT_EQ(1u, mRun.mFired.size());
}

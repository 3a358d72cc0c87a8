// The pace of a repeated message: due before it first went out, whatever the
// clock shows, then only once more than its period has passed.
#include "Source/Network/BT/Peers/BTRequestPace.h"

#include <gtest/gtest.h>

using namespace Tessik;

TEST(BTRequestPaceTest, DueAtFirstThenOnlyAfterThePeriod)
{
    const struct
    {
        _dword mFirst;
        _dword mPeriod;
    } cases[] = { { 0, 60000 }, { 5, 10000 }, { 0xFFFFF000, 120000 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mFirst);
        BTRequestPace pace;
        EXPECT_TRUE(pace.IsDue(c.mFirst, c.mPeriod));
        pace.MarkSent(c.mFirst);
        EXPECT_FALSE(pace.IsDue(c.mFirst, c.mPeriod));
        EXPECT_FALSE(pace.IsDue(c.mFirst + c.mPeriod, c.mPeriod));
        EXPECT_TRUE(pace.IsDue(c.mFirst + c.mPeriod + 1, c.mPeriod));
        // A longer period asked later is measured from the same send.
        EXPECT_FALSE(pace.IsDue(c.mFirst + c.mPeriod + 1, c.mPeriod * 2));
    }
}

// The back-off of a failing HTTP task: 1 s, then doubling up to 60 s.
#include "Source/Network/HTTP/HTTPTask.h"

#include <gtest/gtest.h>

using Tessik::HTTPTask;

TEST(HTTPTaskTest, RetriesBackOffFromOneSecondToOneMinute)
{
    HTTPTask* task = new HTTPTask(L"a.bin", L"a.bin", Tessik::MD5Code(), (_dword) -1);
    EXPECT_TRUE(task->IsDue(0));
    const _dword expected[] = { 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000 };
    // Near the wrap of the clock, so that the comparison must not overflow.
    _dword now = 0xFFFFF000;
    for (const _dword delay : expected)
    {
        task->DelayRetry(now);
        EXPECT_FALSE(task->IsDue(now + delay - 1)) << delay;
        EXPECT_TRUE(task->IsDue(now + delay)) << delay;
        now += delay;
    }
    task->DropReference();
}

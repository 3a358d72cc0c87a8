// The counted marks behind the task order, against a plain row of flags: the
// counts before a place, the n-th mark and the next mark from a place after
// every step of a fixed pseudo-random run of appends and changes, over rows
// whose lengths are and are not powers of two.
#include "Source/Network/BT/Tasks/BTMarkCounts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessik;

namespace
{

void ExpectSameAs(const BTMarkCounts& counts, const std::vector<bool>& marks)
{
    ASSERT_EQ(marks.size(), counts.GetNumber());
    std::vector<_dword> marked;
    for (_dword place = 0; place < marks.size(); place++)
    {
        EXPECT_EQ((_dword) marked.size(), counts.CountBefore(place)) << place;
        if (marks[place])
            marked.push_back(place);
    }
    ASSERT_EQ(marked.size(), counts.GetMarkedNumber());
    for (_dword rank = 0; rank < marked.size(); rank++)
        EXPECT_EQ(marked[rank], counts.FindOfRank(rank)) << rank;
    EXPECT_EQ(BTMarkCounts::_NONE, counts.FindOfRank((_dword) marked.size()));
    _dword next = BTMarkCounts::_NONE;
    for (_dword place = (_dword) marks.size(); place-- > 0;)
    {
        if (marks[place])
            next = place;
        EXPECT_EQ(next, counts.FindFrom(place)) << place;
    }
    EXPECT_EQ(BTMarkCounts::_NONE, counts.FindFrom((_dword) marks.size()));
}

TEST(BTMarkCounts, CountsAndFindsLikeARowOfFlags)
{
    for (_dword length : { 1u, 7u, 8u, 33u, 64u, 100u })
    {
        SCOPED_TRACE(length);
        BTMarkCounts counts;
        std::vector<bool> marks;
        _dword state = length;
        auto next = [&state](_dword n) { state = state * 214013 + 2531011; return (state >> 16) % n; };
        for (_dword step = 0; step < 3 * length; step++)
        {
            if (marks.size() < length && next(2) == 0)
            {
                const bool marked = next(2) == 0;
                counts.Append(marked);
                marks.push_back(marked);
            }
            else if (!marks.empty())
            {
                const _dword place = next((_dword) marks.size());
                const bool marked = next(3) != 0;
                counts.Set(place, marked);
                marks[place] = marked;
            }
            ExpectSameAs(counts, marks);
        }
        counts.RemoveAll();
        ExpectSameAs(counts, {});
    }
}

}

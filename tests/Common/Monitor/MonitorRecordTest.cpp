// The rules of monitor records that need no window: graph scales, the plot's
// geometry, and the order of list rows.
#include "Source/Common/Diagnostics/Color.h"
#include "Source/Common/Monitor/MonitorRecord.h"

#include <gtest/gtest.h>

using Tessik::MonitorGraphRecord;
using Tessik::MonitorListRecord;

// A new series starts at scale 32, and the table then follows one series through seven samples.
// 100 doubles 32 to 64 and on to 128. The drop from 1000 to 10 halves 1024 down to 256 within one
// call and stops there. The floor applies to halving only, so the first 10 leaves the scale at 32
// instead of raising it to 256.
TEST(MonitorGraph, ScaleDoublesToTheValueAndHalvesDownTo256)
{
    MonitorGraphRecord graph(L"g");
    ASSERT_TRUE(graph.DefineSeries(0, 0xFF0000FF, L"s"));
    struct Step { _dword mValue; _dword mScale; } steps[] = {
        { 10, 32 }, { 100, 128 }, { 1000, 1024 }, { 10, 256 }, { 10, 256 }, { 0, 256 }, { 257, 512 },
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(graph.AddValue(0, step.mValue));
        EXPECT_EQ(step.mScale, graph.mSeries[0].mScale) << step.mValue;
        EXPECT_EQ(step.mValue, graph.mSeries[0].mHistory[0]);
    }
    // Seven samples are in, newest at index 0: 257, 0, 10, 10, 1000, 100, 10. Index 3 is therefore
    // the fourth step.
    EXPECT_EQ(10u, graph.mSeries[0].mHistory[3]) << "older samples move back";
}

// 0x80000000 is the largest power of two in 32 bits, and doubling it again would wrap to 0. The
// growth has to stop there even when the value is still larger, as with 0x80000001.
TEST(MonitorGraph, ValuesAboveTwoToThe31EndWithThatScale)
{
    struct Case { _dword mScale; _dword mValue; _dword mExpected; } cases[] = {
        { 32, 0x80000000u, 0x80000000u },
        { 32, 0x80000001u, 0x80000000u },
        { 1, 0xFFFFFFFFu, 0x80000000u },
        { 0x80000000u, 0xFFFFFFFFu, 0x80000000u },
        { 0x80000000u, 5, 256 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mExpected, MonitorGraphRecord::AdaptScale(c.mScale, c.mValue)) << c.mScale << " " << c.mValue;
}

TEST(MonitorGraph, SeriesDefinitionSwapsColourAndRefusesAnIndexPastSeven)
{
    MonitorGraphRecord graph(L"g");
    EXPECT_EQ(1u, graph.ColumnWidth());
    EXPECT_EQ(1u, graph.mSeries[3].mScale);
    ASSERT_TRUE(graph.DefineSeries(3, 0xFF8B0000, L"IOC"));
    // The red byte 8B moves to the low end and alpha is dropped, which is the 0x00BBGGRR order of
    // a GDI COLORREF.
    EXPECT_EQ(0x0000008Bu, graph.mSeries[3].mColor);
    EXPECT_EQ(2u, graph.mSeries[3].mPenWidth);
    EXPECT_EQ(32u, graph.mSeries[3].mScale);
    EXPECT_FALSE(graph.DefineSeries(8, 0, L"x"));
    EXPECT_FALSE(graph.AddValue(8, 1));
    // 0.5 * 255 is 127.5, which truncates to 7F; rounding would give 80.
    EXPECT_EQ(0xFFFF7F00u, (Tessik::Color { 1.0f, 0.5f, 0.0f, 1.0f }.ToARGB())) << "each product truncated";
}

// The expected numbers fit 50 pixels that hold no samples and a column of 1 + 2 pixels for one
// series: (650 - 50) / 3 = 200. Widths of 50 or less give 0 instead of wrapping below zero, and
// 4000 would give 1316 but is capped at 1200.
TEST(MonitorGraph, PlotWidthDecidesTheShownSamples)
{
    MonitorGraphRecord graph(L"g");
    graph.DefineSeries(0, 0, L"a");
    struct Case { int mWidth; _dword mShown; } cases[] = {
        { 650, 200 }, { 50, 0 }, { 10, 0 }, { 53, 1 }, { 4000, 1200 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mShown, graph.ShownSamples(c.mWidth)) << c.mWidth;
    graph.DefineSeries(1, 0, L"b");
    EXPECT_EQ(120u, graph.ShownSamples(650)) << "two series of width 2 make a column of 5";
}

// 365 * 0x80000000 does not fit 32 bits, so the product needs a wider type. Half the scale gives
// 182.5, truncated to 182; a value above the scale is cut to the full height; a zero scale or a
// negative height gives 0.
TEST(MonitorGraph, BarHeightsNeitherOverflowNorLeaveThePlot)
{
    struct Case { int mHeight; _dword mValue; _dword mScale; int mBar; } cases[] = {
        { 365, 0x80000000u, 0x80000000u, 365 },
        { 365, 0x40000000u, 0x80000000u, 182 },
        { 365, 0xFFFFFFFFu, 0x80000000u, 365 },
        { 400, 128, 256, 200 },
        { 400, 5, 0, 0 },
        { -3, 5, 8, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mBar, MonitorGraphRecord::BarHeight(c.mHeight, c.mValue, c.mScale)) << c.mValue;
}

namespace
{

struct ListFixture : public ::testing::Test
{
    MonitorListRecord mList { L"l", L'|' };

    void Column(const _char* name, _dword kind)
    {
        MonitorListRecord::Column column = { Tessik::String(name), kind, _false };
        mList.mColumns.Append(column);
    }
    void Row(const _char* text)
    {
        // The number is taken before the append, so it equals the index the new row will have.
        MonitorListRecord::Row row = { mList.mRows.Number(), Tessik::String(text) };
        mList.mRows.Append(row);
    }
};

}

TEST_F(ListFixture, FieldsAreTheTextsBetweenSeparators)
{
    Row(L"first|second||fourth");
    struct Case { _dword mColumn; const _char* mField; } cases[] = {
        { 0, L"first" }, { 1, L"second" }, { 2, L"" }, { 3, L"fourth" }, { 4, L"" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.mField, mList.Field(0, c.mColumn).Text()) << c.mColumn;
    std::wstring longField(1500, L'x');
    Row(longField.c_str());
    EXPECT_EQ(1023u, mList.Field(1, 0).Length());
}

// The counts differ by 4000000000, more than a signed 32-bit int holds, so comparing by
// subtraction would give the wrong sign. Row 2 against row 0 in column 1 shows numeric order,
// since 9 would come after 2000000000 as text. Names compare without regard to case, so alpha and
// ALPHA tie.
TEST_F(ListFixture, ColumnsCompareByTheirKindWithoutOverflow)
{
    Column(L"name", MonitorListRecord::_KIND_TEXT);
    Column(L"count", MonitorListRecord::_KIND_INTEGER);
    Column(L"rate", MonitorListRecord::_KIND_DECIMAL);
    Row(L"alpha|2000000000|1.5");
    Row(L"ALPHA|-2000000000|1.25");
    Row(L"beta|9|1.5");
    struct Case { int mColumn; _dword mA; _dword mB; int mOrder; } cases[] = {
        { 0, 0, 1, 0 }, { 0, 0, 2, -1 }, { 0, 2, 1, 1 },
        { 1, 0, 1, 1 }, { 1, 1, 0, -1 }, { 1, 2, 0, -1 },
        { 2, 0, 1, 1 }, { 2, 0, 2, 0 }, { 2, 1, 2, -1 },
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(mList.ApplySort(c.mColumn, MonitorListRecord::_SORT_ASCENDING));
        EXPECT_EQ(c.mOrder, mList.CompareRows(c.mA, c.mB)) << c.mColumn << ": " << c.mA << " vs " << c.mB;
        ASSERT_TRUE(mList.ApplySort(c.mColumn, MonitorListRecord::_SORT_DESCENDING));
        EXPECT_EQ(-c.mOrder, mList.CompareRows(c.mA, c.mB)) << "descending " << c.mColumn;
    }
}

TEST_F(ListFixture, SortFlagsChooseDirectionAndPrimaryColumn)
{
    Column(L"name", MonitorListRecord::_KIND_TEXT);
    Column(L"count", MonitorListRecord::_KIND_INTEGER);
    Row(L"a|2");
    Row(L"a|1");
    Row(L"b|1");
    EXPECT_FALSE(mList.ApplySort(2, 0));
    EXPECT_FALSE(mList.ApplySort(-1, 0));
    ASSERT_TRUE(mList.ApplySort(1, 2));
    EXPECT_TRUE(mList.mColumns[1].mDescending) << "flags 2 toggles to descending";
    ASSERT_TRUE(mList.ApplySort(1, 2));
    EXPECT_FALSE(mList.mColumns[1].mDescending) << "and back to ascending";
    // Name first, count second: equal names fall back to the counts.
    ASSERT_TRUE(mList.ApplySort(0, 0));
    // Flag 8 makes column 1 the secondary key and leaves column 0 primary; flag 1 makes it
    // descending. Rows 0 and 1 tie on "a", so count 2 comes before 1. Rows 1 and 2 are decided by
    // name alone.
    ASSERT_TRUE(mList.ApplySort(1, 8 | 1));
    EXPECT_EQ(0, mList.mPrimary);
    EXPECT_EQ(1, mList.mSecondary);
    EXPECT_EQ(-1, mList.CompareRows(0, 1));
    EXPECT_EQ(-1, mList.CompareRows(1, 2));
}

TEST_F(ListFixture, RefillIsDueOncePer2000MillisecondsUnlessForced)
{
    EXPECT_TRUE(mList.IsRefillDue(5, _false)) << "never filled";
    mList.mRefilled = _true;
    // The last refill lies 256 ms before the 32-bit tick count wraps, so 1999 ms later the clock
    // reads 1743. Only the unsigned difference of the two times still gives 1999; comparing the
    // times directly would fail here.
    mList.mLastRefill = 0xFFFFFF00u;
    struct Case { _dword mNow; _bool mForce; _bool mDue; } cases[] = {
        { 0xFFFFFF00u + 1999, _false, _false }, { 0xFFFFFF00u + 1999, _true, _true }, { 0xFFFFFF00u + 2000, _false, _true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mDue, mList.IsRefillDue(c.mNow, c.mForce)) << c.mNow;
}

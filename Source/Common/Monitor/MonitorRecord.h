// The records of a monitor window: what a graph record plots and what a list
// record lists. Plain data with the rules that do not touch the platform; the
// monitor window keeps them in its pool and guards them with its lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class MonitorWindow;

// A record's refresh routine: runs on the monitor's thread with the record id.
typedef void (*MonitorRecordCallback)(MonitorWindow& monitor, _dword id);

struct MonitorRecord
{
    enum
    {
        _TYPE_BASIC = 2,
        _TYPE_GRAPH = 3,
        _TYPE_LIST = 4,
    };

    String mTitle;
    String mText;
    void* mWindow;
    _dword mId;
    _dword mType;
    void* mUserData;
    MonitorRecordCallback mCallback;

    MonitorRecord(StringPtr title, _dword type)
        : mTitle(title.Text()), mText(title.Text()), mWindow(_null), mId(0), mType(type), mUserData(_null),
          mCallback(_null)
    {
    }
    virtual ~MonitorRecord() {}
};

// Up to eight value series plotted over time, newest sample first.
struct MonitorGraphRecord : public MonitorRecord
{
    enum
    {
        _SERIES_NUMBER = 8,
        _HISTORY_LENGTH = 1200,
        _DEFINED_PEN_WIDTH = 2,
        _DEFINED_SCALE = 32,
        _SHRINK_FLOOR = 256,
        _LEGEND_MARGIN = 50,
    };
    // The scale stops doubling here: one more doubling would wrap to 0.
    static constexpr _dword _SCALE_CEILING = 0x80000000u;

    struct Series
    {
        String mName;
        _dword mPenWidth;
        _dword mColor;
        _dword mScale;
        _dword* mHistory;
    };

    _bool mBars;
    _dword mHistoryLength;
    Series mSeries[_SERIES_NUMBER];

    explicit MonitorGraphRecord(StringPtr title);
    ~MonitorGraphRecord() override;

    // History length back to 1200; every value history freed.
    void Reset();
    // Series index gets name, colour (0xAARRGGBB, stored as 0x00BBGGRR), pen
    // width 2 and scale 32; 0 for an index of 8 or more.
    _bool DefineSeries(_dword index, _dword argb, StringPtr name);
    // Shifts series index one sample older, adapts its scale to value and
    // stores value as the newest sample; 0 for a bad index or no memory.
    _bool AddValue(_dword index, _dword value);
    // The scale after value: doubled while below it (up to 2^31), then halved
    // while value is below a quarter of it and it is above 256.
    static _dword AdaptScale(_dword scale, _dword value);
    // Width of one sample column: the sum of the pen widths plus 1.
    _dword ColumnWidth() const;
    // Samples shown in a plot width pixels wide: the history length, at most
    // (width - 50) / column width.
    _dword ShownSamples(int width) const;
    // The height in pixels of value on a plot of height pixels with scale:
    // height x value / scale in 64 bits, at most the plot's height.
    static int BarHeight(int height, _dword value, _dword scale);
};

// Rows of text fields under named columns, sortable by two columns.
struct MonitorListRecord : public MonitorRecord
{
    enum
    {
        _KIND_TEXT = 0,
        _KIND_INTEGER = 1,
        _KIND_DECIMAL = 2,
        _FIELD_LIMIT = 1023,
        _SORT_KEEP_PRIMARY = 8,
        _SORT_ASCENDING = 0,
        _SORT_DESCENDING = 1,
        _REFILL_INTERVAL = 2000,
    };

    struct Column
    {
        String mName;
        _dword mKind;
        _bool mDescending;
    };

    struct Row
    {
        _dword mId;
        String mText;
    };

    _char mSeparator;
    int mPrimary;
    int mSecondary;
    _dword mLastRefill;
    _bool mRefilled;
    Array<Column> mColumns;
    Array<Row> mRows;

    MonitorListRecord(StringPtr title, _char separator);

    // Applies a sort request to column (flags as SortListRecord takes them);
    // 0 when the column does not exist.
    _bool ApplySort(int column, _dword flags);
    // Three-way order of rows a and b: primary column, then secondary.
    int CompareRows(_dword a, _dword b) const;
    // The text of row's field at column (up to 1023 characters).
    String Field(_dword row, _dword column) const;
    // 1 when a refill is due at now (forced, or 2000 ms after the last one).
    _bool IsRefillDue(_dword now, _bool force) const;

private:
    int CompareColumn(_dword a, _dword b, int column) const;
};

}

// The rules of a graph record: series, value histories and their scales.
#include "Source/Common/Monitor/MonitorRecord.h"

#include <string.h>

namespace Tessik
{

MonitorGraphRecord::MonitorGraphRecord(StringPtr title)
    : MonitorRecord(title, _TYPE_GRAPH), mBars(_true), mHistoryLength(_HISTORY_LENGTH)
{
    for (Series& series : mSeries)
    {
        series.mPenWidth = 0;
        series.mColor = 0;
        series.mScale = 1;
        series.mHistory = _null;
    }
}

MonitorGraphRecord::~MonitorGraphRecord()
{
    Reset();
}

void MonitorGraphRecord::Reset()
{
    mHistoryLength = _HISTORY_LENGTH;
    for (Series& series : mSeries)
    {
        delete[] series.mHistory;
        series.mHistory = _null;
    }
}

_bool MonitorGraphRecord::DefineSeries(_dword index, _dword argb, StringPtr name)
{
    if (index >= _SERIES_NUMBER)
        return _false;
    Series& series = mSeries[index];
    series.mName = name.Text();
    series.mColor = ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
    series.mPenWidth = _DEFINED_PEN_WIDTH;
    series.mScale = _DEFINED_SCALE;
    return _true;
}

_bool MonitorGraphRecord::AddValue(_dword index, _dword value)
{
    if (index >= _SERIES_NUMBER)
        return _false;
    Series& series = mSeries[index];
    if (series.mHistory == _null)
    {
        series.mHistory = new _dword[mHistoryLength];
        if (series.mHistory == _null)
            return _false;
        memset(series.mHistory, 0, mHistoryLength * sizeof(_dword));
    }
    else
    {
        memmove(series.mHistory + 1, series.mHistory, (mHistoryLength - 1) * sizeof(_dword));
    }
    series.mScale = AdaptScale(series.mScale, value);
    series.mHistory[0] = value;
    return _true;
}

_dword MonitorGraphRecord::AdaptScale(_dword scale, _dword value)
{
    if (scale == 0)
        scale = 1;
    while (scale < value && scale < _SCALE_CEILING)
        scale *= 2;
    while (value < scale / 4 && scale > _SHRINK_FLOOR)
        scale /= 2;
    return scale;
}

_dword MonitorGraphRecord::ColumnWidth() const
{
    _dword width = 1;
    for (const Series& series : mSeries)
        width += series.mPenWidth;
    return width;
}

_dword MonitorGraphRecord::ShownSamples(int width) const
{
    if (width <= _LEGEND_MARGIN)
        return 0;
    const _dword fitting = (_dword) (width - _LEGEND_MARGIN) / ColumnWidth();
    return fitting < mHistoryLength ? fitting : mHistoryLength;
}

int MonitorGraphRecord::BarHeight(int height, _dword value, _dword scale)
{
    if (height <= 0 || scale == 0)
        return 0;
    const _qword bar = (_qword) height * value / scale;
    return bar > (_qword) height ? height : (int) bar;
}

}

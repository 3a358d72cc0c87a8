// Painting of the current graph record: grid, scale labels, legend and the
// value series as bars or lines.
#include "Source/Common/Monitor/MonitorWindow.h"

#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

enum
{
    _TOP = 15,
    _BOTTOM_MARGIN = 35,
    _LABEL_RAISE = 10,
    _LEGEND_STEP = 20,
};

void PaintGrid(HDC dc, int width, int height)
{
    for (int quarter = 0; quarter <= 4; quarter++)
    {
        const int y = _TOP + height * quarter / 4;
        ::MoveToEx(dc, 0, y, _null);
        ::LineTo(dc, width, y);
    }
}

// " %d " for the first used series, "| %d " for the others, of each used
// series' scale x percent / 100, at 100, 75, 50, 25 and 0 percent.
void PaintLabels(HDC dc, const MonitorGraphRecord& graph, int height)
{
    for (int quarter = 0; quarter <= 4; quarter++)
    {
        const _dword percent = 100 - 25 * quarter;
        String label;
        for (const MonitorGraphRecord::Series& series : graph.mSeries)
        {
            if (series.mName.Length() == 0)
                continue;
            const _dword value = (_dword) ((_qword) series.mScale * percent / 100);
            String piece;
            piece.Format(label.Length() == 0 ? L" %u " : L"| %u ", value);
            label += piece;
        }
        const int y = _TOP - _LABEL_RAISE + height * quarter / 4;
        ::TextOutW(dc, 0, y, label, (int) label.Length());
    }
}

void PaintLegend(HDC dc, const MonitorGraphRecord& graph, int width)
{
    for (_dword k = 0; k < MonitorGraphRecord::_SERIES_NUMBER; k++)
    {
        const MonitorGraphRecord::Series& series = graph.mSeries[k];
        if (series.mName.Length() == 0)
            continue;
        const int y = 30 + _LEGEND_STEP * (int) k;
        HPEN pen = ::CreatePen(PS_SOLID, 2, series.mColor);
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, width - 50, y, _null);
        ::LineTo(dc, width - 5, y);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
        RECT box = { width - 250, 10 + _LEGEND_STEP * (int) k, width + 195, 30 + _LEGEND_STEP * (int) k };
        ::SetTextColor(dc, series.mColor);
        ::DrawTextW(dc, series.mName, -1, &box, DT_CENTER | DT_SINGLELINE);
    }
    ::SetTextColor(dc, RGB(0, 0, 0));
}

// Sample i of the shown ones (0 = the oldest shown) is history[shown - 1 - i].
void PaintSeries(HDC dc, const MonitorGraphRecord& graph, const MonitorGraphRecord::Series& series, int offset,
    int height, _dword shown)
{
    const int column = (int) graph.ColumnWidth();
    const int base = height + _TOP;
    HPEN pen = ::CreatePen(PS_SOLID, (int) series.mPenWidth, series.mColor);
    HGDIOBJ old = ::SelectObject(dc, pen);
    for (_dword i = 0; i < shown; i++)
    {
        const int bar = MonitorGraphRecord::BarHeight(height, series.mHistory[shown - 1 - i], series.mScale);
        if (graph.mBars)
        {
            ::MoveToEx(dc, offset + column * (int) i, base, _null);
            ::LineTo(dc, offset + column * (int) i, base - bar);
        }
        else if (i == 0)
            ::MoveToEx(dc, column * (int) i, base - bar, _null);
        else
            ::LineTo(dc, column * (int) i, base - bar);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void PaintRecord(HDC dc, const MonitorGraphRecord& graph, int width, int clientheight)
{
    const int height = clientheight - _BOTTOM_MARGIN;
    PaintGrid(dc, width, height);
    PaintLabels(dc, graph, height);
    PaintLegend(dc, graph, width);
    const _dword shown = graph.ShownSamples(width);
    int offset = 0;
    for (const MonitorGraphRecord::Series& series : graph.mSeries)
    {
        if (series.mPenWidth == 0)
            continue;
        if (series.mHistory != _null)
            PaintSeries(dc, graph, series, offset, height, shown);
        offset += (int) series.mPenWidth;
    }
}

}

void MonitorWindow::PaintGraph(void* handle, _dword id)
{
    HWND window = static_cast<HWND>(handle);
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    {
        ScopedLock lock(mLock);
        MonitorGraphRecord* graph = FindGraph(id);
        if (graph != _null && mCurrent == id)
        {
            RECT client;
            ::GetClientRect(window, &client);
            HGDIOBJ oldfont = ::SelectObject(dc, static_cast<HFONT>(mFont));
            ::SetBkMode(dc, TRANSPARENT);
            PaintRecord(dc, *graph, client.right, client.bottom);
            ::SelectObject(dc, oldfont);
        }
    }
    ::EndPaint(window, &paint);
}

}

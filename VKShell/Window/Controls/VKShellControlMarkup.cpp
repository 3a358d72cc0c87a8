/*
 * Turns a marked-up line into coloured runs and draws them as one line. SplitRuns feeds the
 * parser's pieces through ColourOf and AddRun; DrawLine measures the runs first, because the start
 * of the line depends on their total width, then draws them left to right. Measuring and drawing
 * use the font selected in dc, so the caller selects it beforehand.
 */
#include "VKShell/Window/Controls/VKShellControlMarkup.h"

#include "Source/Common/Formats/MarkupParser.h"

#include <wchar.h>

namespace VKShellControlMarkup
{

namespace
{

// The colour of a piece: that of a font element's colour attribute, else white.
COLORREF ColourOf(const Tessik::MarkupParser& parser)
{
    if (!parser.Tag().EqualsNoCase(L"font"))
        return _COLOUR_WHITE;
    for (_dword i = 0; i < parser.Attributes().Number(); i++)
    {
        const Tessik::MarkupParser::Attribute& attribute = parser.Attributes()[i];
        // The number goes straight into a COLORREF, whose lowest byte is red: 00FFFF gives red
        // 255, green 255, blue 0, which is yellow.
        if (attribute.mObject1.EqualsNoCase(L"color"))
            return (COLORREF) ::wcstoul(attribute.mObject2, _null, 16);
    }
    return _COLOUR_WHITE;
}

void AddRun(Tessik::Array<Run>& runs, const Tessik::String& text, COLORREF colour)
{
    if (text.Length() == 0)
        return;
    if (runs.Number() > 0 && runs[runs.Number() - 1].mColour == colour)
    {
        runs[runs.Number() - 1].mText += text;
        return;
    }
    Run run;
    run.mText = text;
    run.mColour = colour;
    runs.Append(run);
}

}

void SplitRuns(Tessik::StringPtr text, Tessik::Array<Run>& runs)
{
    Tessik::MarkupParser parser(text);
    while (parser.ParseNext())
        AddRun(runs, parser.Text(), ColourOf(parser));
}

void DrawLine(HDC dc, const RECT& rectangle, Tessik::StringPtr text, _dword alignment)
{
    Tessik::Array<Run> runs;
    SplitRuns(text, runs);
    Tessik::Array<SIZE> sizes(runs.Number() + 1, 10);
    int width = 0, height = 0;
    for (_dword i = 0; i < runs.Number(); i++)
    {
        SIZE size = {};
        ::GetTextExtentPoint32W(dc, runs[i].mText, runs[i].mText.Length(), &size);
        sizes.Append(size);
        width += size.cx;
        height = size.cy > height ? size.cy : height;
    }
    // With a width of 208 and runs of 60 and 40, room is 108: centred text starts 54 in and its
    // second run at 114. Text wider than the rectangle makes room negative and can start left of
    // it.
    const int room = rectangle.right - rectangle.left - width;
    int x = rectangle.left + (alignment == _ALIGN_CENTRE ? room / 2 : alignment == _ALIGN_RIGHT ? room : 0);
    const int y = rectangle.top + (rectangle.bottom - rectangle.top - height) / 2;
    ::SetBkMode(dc, TRANSPARENT);
    for (_dword i = 0; i < runs.Number(); i++)
    {
        ::SetTextColor(dc, runs[i].mColour);
        ::TextOutW(dc, x, y, runs[i].mText, runs[i].mText.Length());
        x += sizes[i].cx;
    }
}

}

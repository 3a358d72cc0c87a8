/*
 * Draws one line of text in which font tags colour single pieces. The text is scanned once from
 * left to right and cut into runs of one colour, with the tags removed. Drawing first measures the
 * runs, because the alignment needs their total width, and then places them side by side. The
 * caller selects the font into the DC beforehand and gets it back with its background mode and
 * text colour changed.
 */
#include "VKShellRichText.h"


#include <wchar.h>

namespace VKShellRichText
{

namespace
{

const _char* const _OPEN_TAG = L"<font color=";
const _char* const _CLOSE_TAG = L"</font>";

_bool StartsWith(const _char* text, const _char* prefix)
{
    return ::wcsncmp(text, prefix, Tessik::StringQuery::Length(prefix)) == 0;
}

// The colour of an opening tag at text and the length of the tag; 0 when text
// holds no complete font tag there.
_dword ReadOpenTag(const _char* text, COLORREF& colour)
{
    if (!StartsWith(text, _OPEN_TAG))
        return 0;
    const _char* digits = text + Tessik::StringQuery::Length(_OPEN_TAG);
    const _dword close = Tessik::StringQuery::IndexOfChar(digits, L'>');
    if (close == (_dword) -1)
        return 0;
    // The conversion stops at the closing bracket, as that is no hexadecimal digit.
    colour = (COLORREF) ::wcstoul(digits, _null, 16);
    // For a tag with six digits this is 12 + 6 + 1 = 19 characters.
    return (_dword) (digits - text) + close + 1;
}

void AddRun(Tessik::Array<Run>& runs, const _char* text, _dword length, COLORREF colour)
{
    // Tags that touch each other, or a tag at the start, leave an empty piece, which makes no run.
    if (length == 0)
        return;
    Run run;
    run.mText.Copy(text, length);
    run.mColour = colour;
    runs.Append(run);
}

}

void SplitRuns(Tessik::StringPtr text, Tessik::Array<Run>& runs)
{
    COLORREF colour = _COLOUR_WHITE;
    const _char* start = text;
    const _char* at = text;
    while (*at != 0)
    {
        COLORREF opened = _COLOUR_WHITE;
        const _dword open = ReadOpenTag(at, opened);
        const _dword close = StartsWith(at, _CLOSE_TAG) ? Tessik::StringQuery::Length(_CLOSE_TAG) : 0;
        if (open == 0 && close == 0)
        {
            // Characters that begin no complete tag are stepped over singly and so stay in the
            // current run.
            at++;
            continue;
        }
        AddRun(runs, start, (_dword) (at - start), colour);
        // Tags do not nest: an opening tag replaces the current colour, and a closing tag goes
        // back to white, not to the colour before.
        colour = open != 0 ? opened : (COLORREF) _COLOUR_WHITE;
        at += open != 0 ? open : close;
        start = at;
    }
    // The piece after the last tag has no tag behind it to end it, so it is added here.
    AddRun(runs, start, (_dword) (at - start), colour);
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
    // Becomes negative when the text is wider than the rectangle; centred text then sticks out on
    // both sides and right-aligned text on the left.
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

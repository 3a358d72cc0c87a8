// VKShellControlMarkup: the status and progress lines of the window, whose
// text marks coloured runs with "<font color=BBGGRR>...</font>" (the
// hexadecimal number taken directly as a Windows colour value); text outside
// a colour tag is white. The engine's markup reader cuts the text. Window thread.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

namespace VKShellControlMarkup
{

enum
{
    _COLOUR_WHITE = 0xFFFFFF,
    _ALIGN_LEFT = 0,
    _ALIGN_CENTRE = 1,
    _ALIGN_RIGHT = 2,
};

// A piece of the line drawn in one colour.
struct Run
{
    Tessik::String mText;
    COLORREF mColour;
};

// Splits text into its runs in order, neighbours of one colour joined; an
// element other than a coloured font tag is drawn white, an unclosed tag is
// kept as text.
void SplitRuns(Tessik::StringPtr text, Tessik::Array<Run>& runs);

// Draws the runs of text one after another on one line of rectangle, vertically
// centred, on a transparent background, aligned as a whole.
void DrawLine(HDC dc, const RECT& rectangle, Tessik::StringPtr text, _dword alignment);

}

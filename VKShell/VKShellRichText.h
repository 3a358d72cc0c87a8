// VKShellRichText: the status and progress lines of the window, whose text
// marks coloured runs with "<font color=BBGGRR>...</font>" (six hexadecimal
// digits taken directly as a Windows colour value); text outside a run is
// white. Window thread.
#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/TessikTypes.h"

#include <windows.h>

namespace VKShellRichText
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

// Splits text into its runs in order; a tag that is not a font tag is kept as
// text, an unclosed run lasts to the end.
void SplitRuns(Tessik::StringPtr text, Tessik::Array<Run>& runs);

// Draws the runs of text one after another on one line of rectangle, vertically
// centred, on a transparent background, aligned as a whole.
void DrawLine(HDC dc, const RECT& rectangle, Tessik::StringPtr text, _dword alignment);

}

// Tessik::TraceText: text that came from outside (a peer's, a server's or a
// file's text, a setting) as a log line may show it. Every control character
// (below 32, 127 to 159, and the line and paragraph separators) and every
// UTF-16 unit that is not half of a surrogate pair becomes "?", so the text
// can neither end the line it is written in nor start a forged one, and a log
// holds only whole characters. The object holds its text, so a temporary
// serves one formatting call:
//     Trace::PrintError(L"[BT] Bad product %s\r\n", TraceText(product).Get());
#pragma once

#include "Common/TessikTypes.h"
#include "Common/TraceLine.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class TraceText
{
public:
    enum
    {
        _MAX_LENGTH = _TRACE_LINE_SIZE - 1, // what one trace line can show
        _REPLACEMENT = L'?',
    };

    // The printable form of text, cut after maxLength characters (at most
    // _MAX_LENGTH; a surrogate pair is never cut in half).
    explicit TraceText(StringPtr text, _dword maxLength = _MAX_LENGTH);

    // The text; lives as long as this object.
    const _char* Get() const { return mText; }

    // Makes the zero-terminated text printable in place: for a line that was
    // formatted with outside text and carries no line end of its own.
    static void MakePrintable(_char* text);

private:
    _char mText[_MAX_LENGTH + 1];
};

}

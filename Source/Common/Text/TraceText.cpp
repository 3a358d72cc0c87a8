#include "Source/Common/Text/TraceText.h"

namespace Tessik
{

namespace
{

_bool IsHighSurrogate(_char character)
{
    return character >= 0xD800 && character <= 0xDBFF;
}

_bool IsLowSurrogate(_char character)
{
    return character >= 0xDC00 && character <= 0xDFFF;
}

_bool IsControl(_char character)
{
    return character < 0x20 || (character >= 0x7F && character <= 0x9F) || character == 0x2028 ||
           character == 0x2029;
}

// How many units of text at index form one printable character: 1, 2 for a
// surrogate pair, 0 when the unit at index must be replaced.
_dword PrintableUnits(const _char* text, _dword index)
{
    const _char character = text[index];
    if (IsHighSurrogate(character))
        return IsLowSurrogate(text[index + 1]) ? 2 : 0;
    if (IsLowSurrogate(character) || IsControl(character))
        return 0;
    return 1;
}

// Copies the printable form of source into target (room for limit units and
// the terminator); source and target may be the same text.
void CopyPrintable(_char* target, const _char* source, _dword limit)
{
    _dword read = 0;
    _dword written = 0;
    while (source[read] != 0)
    {
        const _dword units = PrintableUnits(source, read);
        if (written + (units == 0 ? 1 : units) > limit)
            break;
        if (units == 0)
        {
            target[written++] = TraceText::_REPLACEMENT;
            read++;
            continue;
        }
        for (_dword unit = 0; unit < units; unit++)
            target[written++] = source[read++];
    }
    target[written] = 0;
}

}

TraceText::TraceText(StringPtr text, _dword maxLength)
{
    CopyPrintable(mText, text, maxLength < _MAX_LENGTH ? maxLength : (_dword) _MAX_LENGTH);
}

void TraceText::MakePrintable(_char* text)
{
    if (text != _null)
        CopyPrintable(text, text, 0xFFFFFFFF);
}

}

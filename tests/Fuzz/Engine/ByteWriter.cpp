/*
 * Writes wide text as 16-bit units through Word, either at its own length or at a fixed width.
 */
#include "tests/Fuzz/Engine/ByteWriter.h"

namespace Fuzz
{

ByteWriter& ByteWriter::Text(const std::wstring& text, bool terminate)
{
    for (wchar_t unit : text)
        Word((_word) unit);
    if (terminate)
        Word(0);
    return *this;
}

ByteWriter& ByteWriter::Field(const std::wstring& text, size_t units)
{
    // Longer text is cut at units and then has no zero unit.
    for (size_t i = 0; i < units; i++)
        Word(i < text.size() ? (_word) text[i] : 0);
    return *this;
}

Bytes Utf16(const std::wstring& text)
{
    return ByteWriter().Text(text, false).Get();
}

}

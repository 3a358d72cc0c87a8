// Tessik::TextReader: reads a text held in its byte buffer line by line or
// token by token. The text is UTF-16 (with the byte-order mark, or recognised
// without one when its first unit is an ASCII character) or else ANSI in the
// system code page; fields end at any character of the delimiter set. Load the
// text with LoadFile (or another fill operation) before the first read. One
// owner per reader; no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class TextReader : public ByteBuffer
{
public:
    enum
    {
        _ENCODING_UNKNOWN = 0,
        _ENCODING_UTF16   = 1,
        _ENCODING_ANSI    = 2,
    };

    // An empty reader with the delimiters ",;|\t " at line 1.
    TextReader();

    // Replaces the delimiter set (the player settings use "|" alone).
    void SetDelimiters(StringPtr delimiters);
    // The next line without its line break, passing over empty lines and
    // delimiters at its start; 0 at the end.
    _bool ReadLine(String& line);
    // The next token, crossing line breaks; 0 at the end.
    _bool ReadToken(String& token);
    // The next token of the current line only; 0 when the line has no more.
    _bool ReadTokenInLine(String& token);
    // 1 when only delimiters and line breaks are left.
    _bool IsEnd();
    // Moves the cursor back to the start of the text (behind a byte-order mark).
    void Rewind();
    // 1 + the number of line feeds before the cursor.
    _dword GetLineNumber();
    _dword GetEncoding() const { return mEncoding; }

private:
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    void DetectEncoding();
    _dword UnitSize() const;
    const _byte* TextEnd() const;
    _dword UnitAt(const _byte* position) const;
    _bool IsDelimiter(_dword unit) const;
    void CountLines();
    void Skip(_bool lineBreaks);
    _bool Take(_bool stopAtDelimiters, String& text);
    _bool ReadField(_bool crossLines, _bool stopAtDelimiters, String& text);

    _dword mEncoding;
    // Line feeds are counted up to here; the count grows as the cursor moves on.
    const _byte* mCounted;
    _dword mMarkSize;
    String mDelimiters;
    _dword mLineNumber;
};

static_assert(sizeof(TextReader) == 16 + 4 + 4 + 4 + 12 + 4, "TextReader is a ByteBuffer and its reading state");

}

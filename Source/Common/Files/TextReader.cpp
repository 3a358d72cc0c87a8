/*
 * Splits a loaded text into lines or tokens by moving one cursor over the byte buffer. The three
 * read methods differ only in the two flags they pass to ReadField, which settles the encoding,
 * skips separators, counts lines and takes the field. The encoding is decided once, on the first
 * read or IsEnd, so the text has to be loaded before that.
 */
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

const _dword _LINE_FEED = 10;
const _dword _CARRIAGE_RETURN = 13;
const _dword _BYTE_ORDER_MARK = 0xFEFF;
// Runs of ANSI text up to this many characters convert on the stack.
const _dword _CONVERSION_BUFFER = 2048;

_bool IsLineBreak(_dword unit)
{
    return unit == _LINE_FEED || unit == _CARRIAGE_RETURN;
}

// The UTF-16 text of length ANSI bytes in the system code page.
void ConvertAnsi(const _byte* bytes, _dword length, String& text)
{
    const char* ansi = reinterpret_cast<const char*>(bytes);
    // The strict comparison leaves one unit of the buffer free: 2047 bytes at one unit each fill
    // 2047 of 2048.
    if (length < _CONVERSION_BUFFER)
    {
        _char buffer[_CONVERSION_BUFFER];
        text = StringFormatter::AnsiToUnicodeBytes(ansi, length, buffer, _CONVERSION_BUFFER);
        return;
    }
    // Without a buffer the result is a separate block, which has to be freed here once text has
    // been assigned from it.
    _char* converted = StringFormatter::AnsiToUnicodeBytes(ansi, length, _null, 0);
    text = converted;
    Memory::Free(converted);
}

}

TextReader::TextReader()
    : mEncoding(_ENCODING_UNKNOWN), mCounted(_null), mMarkSize(0), mDelimiters(L",;|\t "), mLineNumber(1)
{
}

void TextReader::SetDelimiters(StringPtr delimiters)
{
    mDelimiters = delimiters;
}

_bool TextReader::ReadLine(String& line)
{
    return ReadField(_true, _false, line);
}

_bool TextReader::ReadToken(String& token)
{
    return ReadField(_true, _true, token);
}

_bool TextReader::ReadTokenInLine(String& token)
{
    return ReadField(_false, _true, token);
}

_bool TextReader::IsEnd()
{
    DetectEncoding();
    const _dword step = UnitSize();
    for (const _byte* position = mCursor; position + step <= TextEnd(); position += step)
    {
        const _dword unit = UnitAt(position);
        if (!IsLineBreak(unit) && !IsDelimiter(unit))
            return _false;
    }
    return _true;
}

void TextReader::Rewind()
{
    mCursor = mData;
}

_dword TextReader::GetLineNumber()
{
    CountLines();
    return mLineNumber;
}

void TextReader::DetectEncoding()
{
    if (mEncoding == _ENCODING_UNKNOWN)
    {
        // The mark is stored low byte first: the bytes FF FE combine to 0xFEFF.
        if (mSize > 1 && (_dword) (mData[0] | (mData[1] << 8)) == _BYTE_ORDER_MARK)
            mMarkSize = 2;
        // An ASCII character in UTF-16 has a zero high byte, so 41 00 at the start means UTF-16,
        // while 41 62 means ANSI.
        const _bool unmarked = mSize > 2 && mData[0] != 0 && mData[1] == 0;
        mEncoding = (mMarkSize == 2 || unmarked) ? _ENCODING_UTF16 : _ENCODING_ANSI;
    }
    // Runs on every read, not only the first, because Rewind puts the cursor back in front of the
    // mark.
    if (mMarkSize <= mSize && mCursor < mData + mMarkSize)
        mCursor = mData + mMarkSize;
}

_dword TextReader::UnitSize() const
{
    // An undetected encoding would count as one byte here but as two in UnitAt, so DetectEncoding
    // has to run before either is used.
    return mEncoding == _ENCODING_UTF16 ? 2 : 1;
}

const _byte* TextReader::TextEnd() const
{
    // A last odd byte of UTF-16 text is no character.
    return mData + (mEncoding == _ENCODING_UTF16 ? (mSize & ~1u) : mSize);
}

_dword TextReader::UnitAt(const _byte* position) const
{
    return mEncoding == _ENCODING_ANSI ? position[0] : (_dword) (position[0] | (position[1] << 8));
}

_bool TextReader::IsDelimiter(_dword unit) const
{
    // A zero unit in the data counts as text, never as a delimiter.
    return unit != 0 && mDelimiters.IndexOf((_char) unit) != (_dword) -1;
}

void TextReader::CountLines()
{
    // Counting goes on from where it stopped, so a whole file costs one pass;
    // only a cursor that moved back (or new data) is counted from the start.
    if (mCounted == _null || mCounted < mData || mCounted > mCursor)
    {
        mCounted = mData;
        mLineNumber = 1;
    }
    for (; mCounted < mCursor; mCounted++)
        if (*mCounted == _LINE_FEED)
            mLineNumber++;
}

void TextReader::Skip(_bool lineBreaks)
{
    const _dword step = UnitSize();
    for (; mCursor + step <= TextEnd(); mCursor += step)
    {
        const _dword unit = UnitAt(mCursor);
        // Line breaks are tested first, so with lineBreaks 0 the cursor stops at one even if the
        // delimiter set contains it.
        if (IsLineBreak(unit) ? !lineBreaks : !IsDelimiter(unit))
            break;
    }
}

_bool TextReader::Take(_bool stopAtDelimiters, String& text)
{
    const _dword step = UnitSize();
    const _byte* end = mCursor;
    for (; end + step <= TextEnd(); end += step)
    {
        const _dword unit = UnitAt(end);
        if (IsLineBreak(unit) || (stopAtDelimiters && IsDelimiter(unit)))
            break;
    }
    if (end == mCursor)
    {
        text = L"";
        return _false;
    }
    if (mEncoding == _ENCODING_UTF16)
        text.Copy(reinterpret_cast<const _char*>(mCursor), (_dword) (end - mCursor) / 2);
    else
        ConvertAnsi(mCursor, (_dword) (end - mCursor), text);
    // The cursor stays on the character that ended the field, and the next Skip passes it. In
    // "a;b" followed by a line feed, ReadToken gives "a" and then "b"; ReadTokenInLine then
    // returns 0 until a read that crosses lines.
    mCursor = const_cast<_byte*>(end);
    return _true;
}

_bool TextReader::ReadField(_bool crossLines, _bool stopAtDelimiters, String& text)
{
    DetectEncoding();
    Skip(crossLines);
    // Counted after Skip, when the cursor stands at the start of the field; Take crosses no line
    // break, so the number holds for the whole field.
    CountLines();
    return Take(stopAtDelimiters, text);
}

}

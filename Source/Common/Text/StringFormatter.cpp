/*
 * Builds and takes apart wide texts without keeping any state between calls. Formatting runs
 * through FormatBufferV, which fills a caller's buffer and forces its terminator; the forms that
 * return a String put a local buffer in front of it, so their results are cut to that buffer. Path
 * functions work out a start and a length by index and hand both to CopyPiece, which ends in
 * CopyString. Code-page conversion first asks the system for the size, then lets ConvertFitting
 * choose between a new block, a direct conversion and a cut copy. Number parsing scans the text by
 * hand, except for floating point.
 */
#include "Source/Common/Text/StringFormatter.h"
#include "Common/Assert.h"
#include "Source/Common/Memory/Memory.h"

#include <windows.h>
#include <wchar.h>

namespace Tessik
{

namespace
{

const _dword _ALL = (_dword) -1;
// One less than _SMALL_BUFFER_SIZE, which leaves room for the terminator. CopyPiece applies it
// even when the caller's buffer is larger.
const _dword _PATH_PIECE_LIMIT = 1023;

// A text converted by the system into buffer of size units, cut to fit, or
// into a new block of the engine allocator when buffer is null (0 when that
// fails). needed is the whole text's count; convert(out, room) converts all
// of it into out or nothing; copyCut(whole, out, room) copies a terminated
// text into out, cut to room units with its terminator.
template <typename Unit, typename Convert, typename CopyCut>
Unit* ConvertFitting(int needed, Convert convert, CopyCut copyCut, Unit* buffer, _dword size)
{
    if (buffer == _null)
    {
        // One unit more for the terminator: needed 5 allocates 6 units, and the test below then
        // sees 5 <= 5 and converts directly.
        size = (_dword) needed + 1;
        buffer = static_cast<Unit*>(Memory::Allocate(size * sizeof(Unit)));
        if (buffer == _null)
            return _null;
    }
    // Without room for even a terminator the buffer stays untouched. This must come before size -
    // 1 below, which would wrap to a huge value for size 0.
    if (size == 0)
        return buffer;
    if ((_dword) needed <= size - 1)
    {
        // A count of 0, from empty input or a failed size query, skips the system call; a failed
        // conversion also returns 0. Both end as an empty terminated text.
        const int converted = needed > 0 ? convert(buffer, needed) : 0;
        buffer[converted > 0 ? converted : 0] = 0;
        return buffer;
    }
    // The system converts all or nothing: convert whole, keep what fits.
    Unit* whole = ConvertFitting(needed, convert, copyCut, (Unit*) _null, 0);
    // The recursive call above passes a null buffer, so it takes the allocating branch and goes
    // only one level deep. Its block is temporary and is freed here, while the caller gets back
    // its own buffer.
    copyCut(whole, buffer, size);
    Memory::Free(whole);
    return buffer;
}

_bool IsWhiteSpace(_char character)
{
    // The range 9 to 13 is tab, line feed, vertical tab, form feed and carriage return.
    // StringQuery::IsBlank accepts a smaller set, without 11 and 12.
    return character == L' ' || (character >= 9 && character <= 13);
}

_bool IsDigit(_char character)
{
    return character >= L'0' && character <= L'9';
}

// Leading white space, an optional sign, then decimal digits; 0 without digits.
long long ParseDecimal(const _char* text)
{
    while (IsWhiteSpace(*text))
        text++;
    const _bool negative = *text == L'-';
    if (*text == L'-' || *text == L'+')
        text++;
    long long value = 0;
    for (; IsDigit(*text); text++)
        value = value * 10 + (*text - L'0');
    return negative ? -value : value;
}

int HexDigitValue(_char character)
{
    if (IsDigit(character))
        return character - L'0';
    if (character >= L'a' && character <= L'f')
        return character - L'a' + 10;
    if (character >= L'A' && character <= L'F')
        return character - L'A' + 10;
    return -1;
}

// Index of the last (or first) path separator: "\", else "/", else ":".
_dword FindSeparator(StringPtr path, _bool last)
{
    const _char separators[] = { L'\\', L'/', L':' };
    for (_char separator : separators)
    {
        const _dword index = last ? path.LastIndexOf(separator) : path.IndexOf(separator);
        if (index != _ALL)
            return index;
    }
    return _ALL;
}

// Shared last step of the path functions. A length of 0 still writes a terminator, so the buffer
// then holds an empty text and not its former contents.
StringPtr CopyPiece(const _char* start, _dword length, _char* buffer, _dword size)
{
    TESSIK_ASSERT( buffer != _null && size != 0 );
    if (buffer == _null || size == 0)
        return StringPtr();
    StringFormatter::CopyString(start, length > _PATH_PIECE_LIMIT ? _PATH_PIECE_LIMIT : length, buffer, size);
    return StringPtr(buffer);
}

}

StringPtr StringFormatter::FormatBufferV(_char* buffer, _dword size, const _char* format, va_list arguments)
{
    TESSIK_ASSERT( buffer != _null && size != 0 && format != _null );
    if (buffer == _null || size == 0)
        return StringPtr();
    if (format == _null)
    {
        buffer[0] = 0;
        return StringPtr(buffer);
    }
    // msvcrt's formatter: %s takes a wide text, as every format of the engine expects.
    _vsnwprintf(buffer, size, format, arguments);
    buffer[size - 1] = 0;
    return StringPtr(buffer);
}

StringPtr StringFormatter::FormatBuffer(_char* buffer, _dword size, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatBufferV(buffer, size, format, arguments);
    va_end(arguments);
    return StringPtr(buffer);
}

// The result is cut to 4095 characters. A null format gives an empty text, because FormatBufferV
// handles it.
String StringFormatter::FormatString(const _char* format, ...)
{
    TESSIK_ASSERT( format != _null );
    _char buffer[_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    FormatBufferV(buffer, _FORMAT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
    return String(buffer);
}

String StringFormatter::FormatString1(const _char* format, _dword value)
{
    return FormatString(format, value);
}

String StringFormatter::FormatString3(const _char* format, _dword value1, _dword value2, _dword value3)
{
    return FormatString(format, value1, value2, value3);
}

StringPtr StringFormatter::FormatFloat(_char* buffer, const _char* format, double value)
{
    return FormatBuffer(buffer, _SMALL_BUFFER_SIZE, format, value);
}

StringPtr StringFormatter::FormatBytesToBuffer(_char* buffer, _qword bytes)
{
    if (bytes >= 1048576000ULL)
        return FormatFloat(buffer, L"%3.2f GB", (double) (float) ((double) bytes / 1073741824.0));
    if (bytes >= 1024000ULL)
        return FormatFloat(buffer, L"%3.2f MB", (double) (float) ((double) bytes / 1048576.0));
    return FormatFloat(buffer, L"%3.2f KB", (double) (float) ((double) bytes / 1024.0));
}

String StringFormatter::FormatBytes(_qword bytes)
{
    _char buffer[_SMALL_BUFFER_SIZE];
    return String(FormatBytesToBuffer(buffer, bytes));
}

StringPtr StringFormatter::FormatTimeToBuffer(_char* buffer, _dword milliseconds)
{
    // Each remainder feeds the next smaller unit, and leftover milliseconds are dropped: 3723004
    // gives 1 hour, 2 minutes and 3 seconds, shown as "001:02:03". Three digits are a minimum for
    // the hours; the largest input shows 1193.
    const _dword hours = milliseconds / 3600000, minutes = milliseconds % 3600000 / 60000;
    const _dword seconds = milliseconds % 3600000 % 60000 / 1000;
    return FormatBuffer(buffer, _SMALL_BUFFER_SIZE, L"%.3d:%.2d:%.2d", hours, minutes, seconds);
}

String StringFormatter::FormatTime(_dword milliseconds)
{
    _char buffer[_SMALL_BUFFER_SIZE];
    return String(FormatTimeToBuffer(buffer, milliseconds));
}

_dword StringFormatter::CopyString(const _char* source, _dword count, _char* destination, _dword size)
{
    if (destination == _null || size == 0)
        return 0;
    // Only the units that may be copied are read.
    const _dword length = StringQuery::LengthWithin(source, count < size - 1 ? count : size - 1);
    // A null source has length 0 here, so the copy is skipped and the destination becomes an empty
    // text.
    if (length > 0)
        Memory::MemCpy(destination, source, length * sizeof(_char));
    destination[length] = 0;
    return length;
}

// Runs of division characters act as one, and pieces that trimming empties are dropped: "a, ,b"
// split at "," and trimmed of " " appends "a" and "b". Elements already in pieces are not cleared
// here.
void StringFormatter::SplitString(StringPtr text, Array<String>& pieces, StringPtr division, const _char* trim)
{
    TESSIK_ASSERT( division.Length( ) > 0 );
    const _char* cursor = text;
    while (*cursor != 0)
    {
        while (*cursor != 0 && division.IndexOf(*cursor) != _ALL)
            cursor++;
        const _char* start = cursor;
        while (*cursor != 0 && division.IndexOf(*cursor) == _ALL)
            cursor++;
        // Reached when the text ends in division characters: the cursor is on the terminator, so
        // the outer loop ends next.
        if (cursor == start)
            continue;
        String piece(start, (_dword) (cursor - start));
        piece.TrimLeft(trim);
        piece.TrimRight(trim);
        if (piece.Length() > 0)
            pieces.Append(piece);
    }
}

_char* StringFormatter::AnsiToUnicodeBytes(const char* bytes, _dword length, _char* buffer, _dword size)
{
    // With no output buffer the system only returns the number of units needed. Since the length
    // is passed explicitly, the count holds no terminator, and ConvertFitting adds it.
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, bytes, (int) length, _null, 0);
    return ConvertFitting(
        needed, [&](_char* out, int room) { return ::MultiByteToWideChar(CP_ACP, 0, bytes, (int) length, out, room); },
        [](const _char* whole, _char* out, _dword room) { CopyString(whole, (_dword) -1, out, room); }, buffer, size);
}

_char* StringFormatter::AnsiToUnicode(const char* string, _char* buffer, _dword size)
{
    TESSIK_ASSERT( string != _null );
    if (string == _null)
        string = "";
    return AnsiToUnicodeBytes(string, (_dword) ::lstrlenA(string), buffer, size);
}

char* StringFormatter::UnicodeToAnsi(const _char* string, char* buffer, _dword size)
{
    TESSIK_ASSERT( string != _null );
    // A null text is treated as empty, so the caller still gets a terminated result.
    const _char* text = string != _null ? string : StringQuery::EmptyText();
    const int length = (int) StringQuery::Length(text);
    // One UTF-16 unit can need more than one byte, so the size has to be asked for and cannot be
    // taken from length. Characters the code page lacks become the system's default character.
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, text, length, _null, 0, _null, _null);
    return ConvertFitting(
        needed,
        [&](char* out, int room) { return ::WideCharToMultiByte(CP_ACP, 0, text, length, out, room, _null, _null); },
        [](const char* whole, char* out, _dword room) { ::lstrcpynA(out, whole, (int) room); }, buffer, size);
}

_bool StringFormatter::IsAbsolutePath(StringPtr path)
{
    // Both tests below read path[1], so shorter paths are turned away first. Only the first two
    // characters decide: "c:" and "\\server" pass, "\dir" does not.
    if (path.Length() <= 1)
        return _false;
    if (path[0] == L'\\' && path[1] == L'\\')
        return _true;
    const _char drive = StringQuery::ToLower(path[0]);
    return path[1] == L':' && drive >= L'a' && drive <= L'z';
}

StringPtr StringFormatter::GetFileNameToBuffer(StringPtr path, _char* buffer, _dword size, _bool keepExtension, _bool wholePath)
{
    // With wholePath no separator is looked for, so the result starts at the beginning of the path
    // and keeps its directories.
    const _dword separator = wholePath ? _ALL : FindSeparator(path, _true);
    const _dword start = separator == _ALL ? 0 : separator + 1;
    _dword end = path.Length();
    const _dword dot = path.LastIndexOf(L'.');
    // A dot before the separator belongs to a directory: in "C:\my.dir\file" the dot is at 5 and
    // the separator at 9, so the name stays "file".
    if (!keepExtension && dot != _ALL && (separator == _ALL || dot > separator) && dot >= start)
        end = dot;
    return CopyPiece((const _char*) path + start, end - start, buffer, size);
}

String StringFormatter::GetFileName(StringPtr path, _bool keepExtension, _bool wholePath)
{
    _char buffer[_SMALL_BUFFER_SIZE];
    return String(GetFileNameToBuffer(path, buffer, _SMALL_BUFFER_SIZE, keepExtension, wholePath));
}

StringPtr StringFormatter::GetFilePathToBuffer(StringPtr path, _char* buffer, _dword size, _bool last)
{
    // The separator itself is left out, and a path without one gives an empty text. For
    // "C:\a\b.txt" the last separator gives "C:\a" and the first gives "C:".
    const _dword separator = FindSeparator(path, last);
    return CopyPiece(path, separator == _ALL ? 0 : separator, buffer, size);
}

String StringFormatter::GetFilePath(StringPtr path, _bool last)
{
    _char buffer[_SMALL_BUFFER_SIZE];
    return String(GetFilePathToBuffer(path, buffer, _SMALL_BUFFER_SIZE, last));
}

StringPtr StringFormatter::GetExtensionToBuffer(StringPtr path, _char* buffer, _dword size)
{
    // The last dot counts and is not part of the result: "a.tar.gz" gives "gz". Without a dot the
    // result is empty.
    const _dword dot = path.LastIndexOf(L'.');
    if (dot == _ALL)
        return CopyPiece(path, 0, buffer, size);
    return CopyPiece((const _char*) path + dot + 1, path.Length() - dot - 1, buffer, size);
}

String StringFormatter::GetExtension(StringPtr path)
{
    _char buffer[_SMALL_BUFFER_SIZE];
    return String(GetExtensionToBuffer(path, buffer, _SMALL_BUFFER_SIZE));
}

signed char StringFormatter::StringToTiny(StringPtr text)
{
    // Values outside the range keep only their low 8 bits: "300" gives 44. StringToShort and
    // StringToLong narrow in the same way to 16 and 32 bits.
    return (signed char) ParseDecimal(text);
}

short StringFormatter::StringToShort(StringPtr text)
{
    return (short) ParseDecimal(text);
}

int StringFormatter::StringToLong(StringPtr text)
{
    return (int) ParseDecimal(text);
}

float StringFormatter::StringToFloat(StringPtr text)
{
    return (float) ::wcstod(text, _null);
}

String StringFormatter::LongToString(int value)
{
    return FormatString(L"%d", value);
}

_dword StringFormatter::HexStringToDword(StringPtr text)
{
    const _char* cursor = text;
    // The second character is read only after a "0" was found, so an empty text is never read past
    // its terminator.
    if (cursor[0] == L'0' && (cursor[1] == L'x' || cursor[1] == L'X'))
        cursor += 2;
    _dword value = 0;
    // Each digit shifts the value by 4 bits: "0x1F" goes from 1 to 31. Reading stops at the first
    // other character, and beyond eight digits the earliest ones are shifted out, so "123456789"
    // gives 0x23456789.
    for (int digit; (digit = HexDigitValue(*cursor)) >= 0; cursor++)
        value = (value << 4) | (_dword) digit;
    return value;
}

String StringFormatter::DwordToHexString(_dword value)
{
    // Pads to eight lower-case digits without a prefix: 255 gives "000000ff", which
    // HexStringToDword reads back to 255.
    return FormatString(L"%.8x", value);
}

}

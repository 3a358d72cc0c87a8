// Tessik::StringFormatter: printf-style formatting with the Windows meaning of
// the conversions (%s a wide text, %S a narrow one), byte and time texts,
// code-page conversion, splitting, path pieces and number conversion.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <stdarg.h>

namespace Tessik
{

class StringFormatter
{
public:
    enum
    {
        _FORMAT_BUFFER_SIZE = 4096,
        _SMALL_BUFFER_SIZE  = 1024,
    };

    // printf-style text into a new string through a 4096-character buffer.
    static String FormatString(const _char* format, ...);
    static String FormatString1(const _char* format, _dword value);
    static String FormatString3(const _char* format, _dword value1, _dword value2, _dword value3);
    // printf-style text into buffer of size characters; the last character is
    // always 0. Returns the buffer.
    static StringPtr FormatBuffer(_char* buffer, _dword size, const _char* format, ...);
    static StringPtr FormatBufferV(_char* buffer, _dword size, const _char* format, va_list arguments);
    // buffer holds 1024 characters.
    static StringPtr FormatFloat(_char* buffer, const _char* format, double value);

    // A byte count as "%3.2f GB/MB/KB"; the buffer form needs 1024 characters.
    static String FormatBytes(_qword bytes);
    static StringPtr FormatBytesToBuffer(_char* buffer, _qword bytes);
    // Milliseconds as "%.3d:%.2d:%.2d"; the buffer form needs 1024 characters.
    static String FormatTime(_dword milliseconds);
    static StringPtr FormatTimeToBuffer(_char* buffer, _dword milliseconds);

    // Copies count characters of source (-1: the whole text) into destination of
    // size characters, always terminated; returns the characters copied. No
    // unit of source past those copied is read.
    static _dword CopyString(const _char* source, _dword count, _char* destination, _dword size);
    // Splits text at any character of division; each piece is trimmed of the
    // characters of trim (none when null) and appended when not empty.
    static void SplitString(StringPtr text, Array<String>& pieces, StringPtr division, const _char* trim);

    // System code page to UTF-16. Without a buffer (null) the result is a block
    // from the engine allocator that the caller frees; with one, at most size - 1
    // units are converted. The unit after the converted ones is always 0.
    static _char* AnsiToUnicode(const char* text, _char* buffer, _dword size);
    static _char* AnsiToUnicodeBytes(const char* bytes, _dword length, _char* buffer, _dword size);
    // UTF-16 to the system code page, with the same buffer rules.
    static char* UnicodeToAnsi(const _char* text, char* buffer, _dword size);

    static _bool IsAbsolutePath(StringPtr path);
    static String GetFileName(StringPtr path, _bool keepExtension, _bool wholePath);
    static StringPtr GetFileNameToBuffer(StringPtr path, _char* buffer, _dword size, _bool keepExtension, _bool wholePath);
    static String GetFilePath(StringPtr path, _bool last);
    static StringPtr GetFilePathToBuffer(StringPtr path, _char* buffer, _dword size, _bool last);
    static String GetExtension(StringPtr path);
    static StringPtr GetExtensionToBuffer(StringPtr path, _char* buffer, _dword size);

    static signed char StringToTiny(StringPtr text);
    static short StringToShort(StringPtr text);
    static int StringToLong(StringPtr text);
    static float StringToFloat(StringPtr text);
    static String LongToString(int value);
    static _dword HexStringToDword(StringPtr text);
    static String DwordToHexString(_dword value);
};

}

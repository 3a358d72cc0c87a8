/*
 * Formats text into a fixed buffer on the stack and chooses the way out by the kind of standard
 * output: WriteConsoleW works on a console only, so a pipe or file gets bytes through WriteFile.
 */
#include "tools/Common/ToolOutput.h"

#include "Source/Common/Text/String.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>
#include <stdarg.h>

namespace ToolCommon
{

namespace
{

// A pipe or a file gets UTF-8; the text is cut where it no longer fits.
void WriteUtf8(HANDLE output, const _char* text, _dword length)
{
    // One UTF-16 unit needs at most three bytes in UTF-8; a surrogate pair needs four for its two
    // units.
    char bytes[Tessik::StringFormatter::_FORMAT_BUFFER_SIZE * 3];
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, (int) length, bytes, sizeof(bytes), nullptr, nullptr);
    DWORD written = 0;
    // The conversion gives 0 for an empty text as well as on failure; nothing is written then.
    if (size > 0)
        ::WriteFile(output, bytes, (DWORD) size, &written, nullptr);
}

}

_bool HasConsoleOutput()
{
    DWORD mode = 0;
    // The call fails for a handle that is no console, so its success is the answer and the mode
    // itself is not used.
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

void Print(const _char* format, ...)
{
    _char text[Tessik::StringFormatter::_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(text, Tessik::StringFormatter::_FORMAT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE)
        return;
    const _dword length = Tessik::StringQuery::Length(text);
    DWORD written = 0;
    if (HasConsoleOutput())
        ::WriteConsoleW(output, text, length, &written, nullptr);
    else
        WriteUtf8(output, text, length);
}

}

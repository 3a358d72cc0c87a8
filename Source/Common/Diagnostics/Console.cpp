/*
 * Formatted text goes through a fixed stack buffer to WriteConsoleW, which takes UTF-16 directly
 * and fails when standard output is redirected to a file or pipe.
 */
#include "Source/Common/Diagnostics/Console.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>
#include <stdarg.h>

namespace Tessik
{

void Console::Print(const _char* format, ...)
{
    TESSIK_ASSERT( format != _null );
    if (format == _null)
        return;
    _char buffer[_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    StringFormatter::FormatBufferV(buffer, _BUFFER_SIZE, format, arguments);
    va_end(arguments);
    DWORD written = 0;
    ::WriteConsoleW(::GetStdHandle(STD_OUTPUT_HANDLE), buffer, StringQuery::Length(buffer), &written, _null);
}

}

/*
 * Formats a message in a fixed stack buffer, converts it to an allocated ANSI string, writes and
 * flushes that to the standard output and frees it; a failed conversion prints nothing.
 */
#include "PackTool.h"

#include "Common/Memory.h"
#include "Common/StringFormatter.h"

#include <stdarg.h>
#include <stdio.h>

namespace PackTool
{

void Print(const _char* format, ...)
{
    _char text[Tessik::StringFormatter::_FORMAT_BUFFER_SIZE];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(text, Tessik::StringFormatter::_FORMAT_BUFFER_SIZE, format, arguments);
    va_end(arguments);
    char* ansi = Tessik::StringFormatter::UnicodeToAnsi(text, nullptr, 0);
    if (ansi == nullptr)
        return;
    fputs(ansi, stdout);
    fflush(stdout);
    Tessik::Memory::Free(ansi);
}

}

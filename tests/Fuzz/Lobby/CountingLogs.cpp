/*
 * Turns each log call into one text and passes it to the engine's CountLine, so a reader's log
 * messages become part of an input's signature. The variadic methods differ only in the level they
 * put in front, and share CountFormatted.
 */
#include "tests/Fuzz/Lobby/CountingLogs.h"

#include "tests/Fuzz/Engine/FuzzTarget.h"

#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>

namespace Fuzz
{

namespace
{

// The line under its level, formatted with the Windows meaning of the
// conversions (%s wide).
void CountFormatted(const wchar_t* level, const _char* format, va_list arguments)
{
    // The size is repeated in the call below and must change with it.
    _char text[1024];
    Tessik::StringFormatter::FormatBufferV(text, 1024, format, arguments);
    // The level keeps equal texts logged at different levels apart.
    CountLine((std::wstring(level) + text).c_str());
}

}

// The tag is dropped, so one text under two tags counts as one line.
void CountingQLLog::LogTagged(_dword, const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"tagged ", format, arguments);
    va_end(arguments);
}

void CountingQLLog::LogWarning(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"warning ", format, arguments);
    va_end(arguments);
}

void CountingQLLog::LogInfo(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"info ", format, arguments);
    va_end(arguments);
}

void CountingQLLog::LogNotice(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"notice ", format, arguments);
    va_end(arguments);
}

void CountingQLLog::LogError(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"error ", format, arguments);
    va_end(arguments);
}

void CountingLog::Log(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CountFormatted(L"", format, arguments);
    va_end(arguments);
}

// The text is taken as it stands, so a % in it is not a conversion; the code is not counted.
void CountingQLLog::LogCode(int, const _char* text)
{
    CountLine((std::wstring(L"code ") + text).c_str());
}

}

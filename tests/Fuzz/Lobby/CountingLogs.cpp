#include "CountingLogs.h"

#include "Engine/FuzzTarget.h"

#include <stdarg.h>
#include <stdio.h>
#include <wchar.h>

namespace Fuzz
{

namespace
{

// The line under its level, formatted with the Windows meaning of the
// conversions (%s wide).
void CountFormatted(const wchar_t* level, const _char* format, va_list arguments)
{
    wchar_t text[1024];
    const int length = _vsnwprintf(text, 1023, format, arguments);
    text[length < 0 ? 1023 : length] = 0;
    CountLine((std::wstring(level) + text).c_str());
}

}

#define COUNT_LEVEL(level)                  \
    va_list arguments;                      \
    va_start(arguments, format);            \
    CountFormatted(level, format, arguments); \
    va_end(arguments)

void CountingQLLog::LogTagged(_dword, const _char* format, ...) { COUNT_LEVEL(L"tagged "); }
void CountingQLLog::LogWarning(const _char* format, ...) { COUNT_LEVEL(L"warning "); }
void CountingQLLog::LogInfo(const _char* format, ...) { COUNT_LEVEL(L"info "); }
void CountingQLLog::LogNotice(const _char* format, ...) { COUNT_LEVEL(L"notice "); }
void CountingQLLog::LogError(const _char* format, ...) { COUNT_LEVEL(L"error "); }
void CountingLog::Log(const _char* format, ...) { COUNT_LEVEL(L""); }

void CountingQLLog::LogCode(int, const _char* text)
{
    CountLine((std::wstring(L"code ") + text).c_str());
}

}

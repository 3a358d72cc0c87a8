/*
 * Records log lines for tests to search, and places bytes so that a read past their end faults.
 * The variadic log methods end in Add, and every line has its level and tag at the same index of
 * two parallel lists, which the searches rely on. Has wants the exact line, Count only its
 * beginning.
 */
#include "tests/qlserver/Support/QLTestSupport.h"

#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

#include <stdarg.h>
#include <string.h>

namespace
{

// Protection applies to whole pages, so this must match the system's page size.
const size_t _PAGE = 4096;

}

void RecordingLog::Add(wchar_t level, _dword tag, const _char* format, va_list arguments)
{
    _char line[1024];
    Tessik::StringFormatter::FormatBufferV(line, 1024, format, arguments);
    mLines.push_back(line);
    mLevels.push_back(level);
    mTags.push_back(tag);
}

// Expects the calling function to name its last fixed parameter format. It expands to several
// statements, so it cannot be the body of an if without braces.
#define RECORD_LINE(level, tag)                  \
    va_list arguments;                           \
    va_start(arguments, format);                 \
    Add(level, tag, format, arguments);          \
    va_end(arguments)

void RecordingLog::LogTagged(_dword tag, const _char* format, ...)
{
    RECORD_LINE(L'T', tag);
}

void RecordingLog::LogWarning(const _char* format, ...)
{
    RECORD_LINE(L'W', 0);
}

void RecordingLog::LogInfo(const _char* format, ...)
{
    RECORD_LINE(L'I', 0);
}

void RecordingLog::LogNotice(const _char* format, ...)
{
    RECORD_LINE(L'N', 0);
}

void RecordingLog::LogError(const _char* format, ...)
{
    RECORD_LINE(L'E', 0);
}

void RecordingLog::LogCode(int code, const _char* text)
{
    mLines.push_back(std::to_wstring(code) + L" " + text);
    mLevels.push_back(L'C');
    mTags.push_back(0);
}

bool RecordingLog::Has(wchar_t level, const std::wstring& line) const
{
    for (size_t i = 0; i < mLines.size(); i++)
        if (mLevels[i] == level && mLines[i] == line)
            return true;
    return false;
}

size_t RecordingLog::Count(wchar_t level, const std::wstring& start) const
{
    size_t count = 0;
    for (size_t i = 0; i < mLines.size(); i++)
        if (mLevels[i] == level && mLines[i].compare(0, start.size(), start) == 0)
            count++;
    return count;
}

GuardedBuffer::GuardedBuffer()
    : mPages(static_cast<_byte*>(::VirtualAlloc(nullptr, 2 * _PAGE, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)))
{
    DWORD old = 0;
    ::VirtualProtect(mPages + _PAGE, _PAGE, PAGE_NOACCESS, &old);
}

GuardedBuffer::~GuardedBuffer()
{
    ::VirtualFree(mPages, 0, MEM_RELEASE);
}

const _byte* GuardedBuffer::Place(const std::vector<_byte>& bytes, size_t length)
{
    // With length 10 the bytes start at offset 4086 of the first page. A length below bytes.size()
    // cuts the message short, and 0 returns End() itself; length must not exceed bytes.size() or
    // 4096. Each call may overwrite what the last one placed.
    _byte* start = mPages + _PAGE - length;
    if (length > 0)
        ::memcpy(start, bytes.data(), length);
    return start;
}

const _byte* GuardedBuffer::End() const
{
    return mPages + _PAGE;
}

bool AssertRecorder::Reported(const std::wstring& expression) const
{
    // The prefix is added here, so callers pass the bare expression.
    return mCapture.ContainsPart(L"Assert Failed : " + expression);
}

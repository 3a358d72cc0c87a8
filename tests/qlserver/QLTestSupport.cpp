/*
 * Formats log calls into stored lines, places bytes directly before a page that faults on access,
 * and searches captured debug output for assertion reports, so that tests can check what the code
 * under test did.
 */
#include "QLTestSupport.h"

#include "Common/StringFormatter.h"

#include <windows.h>

#include <stdarg.h>
#include <string.h>

namespace
{

const size_t _PAGE = 4096;

}

void RecordingLog::LogError(const _char* format, ...)
{
    _char line[1024];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(line, 1024, format, arguments);
    va_end(arguments);
    mLines.push_back(line);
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
    // For a length of 3 the start is offset 4093, and the last byte lies at 4095. A length of 0
    // gives End() itself.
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
    return mCapture.ContainsPart(L"Assert Failed : " + expression);
}

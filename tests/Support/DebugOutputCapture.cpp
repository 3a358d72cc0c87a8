/*
 * Catches the exceptions that the debugger-output call raises, using a vectored handler, and keeps
 * their texts. Handler runs on the writing thread and passes each text to Record, which appends it
 * to sTexts under the lock; Texts copies that list out for the query functions. List and handler
 * are global, so only one capture may be alive at a time.
 */
#include "tests/Support/DebugOutputCapture.h"

#include <windows.h>

namespace
{

// Raised by the system's debugger-output call; narrow and (newer systems) wide.
const DWORD _PRINT_NARROW = 0x40010006;
const DWORD _PRINT_WIDE = 0x4001000A;

// Has no destructor, so the section is not deleted while late writers may still need it.
struct CaptureLock
{
    CaptureLock() { ::InitializeCriticalSection(&mSection); }
    CRITICAL_SECTION mSection;
};

CRITICAL_SECTION* Lock()
{
    static CaptureLock sLock;
    return &sLock.mSection;
}

std::vector<std::wstring>* sTexts = nullptr;

std::wstring Widen(const char* text)
{
    std::wstring wide;
    // Going through unsigned char keeps byte 0xE9 as 0x00E9; a signed char would become 0xFFE9.
    for (; *text != 0; text++)
        wide += (wchar_t) (unsigned char) *text;
    return wide;
}

void Record(const std::wstring& text)
{
    ::EnterCriticalSection(Lock());
    // Null once a capture has ended, for a handler call still under way then.
    if (sTexts != nullptr)
        sTexts->push_back(text);
    ::LeaveCriticalSection(Lock());
}

LONG CALLBACK Handler(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode == _PRINT_WIDE && record->NumberParameters >= 2)
        Record((const wchar_t*) record->ExceptionInformation[1]);
    else if (record->ExceptionCode == _PRINT_NARROW && record->NumberParameters >= 2)
        Record(Widen((const char*) record->ExceptionInformation[1]));
    else
        return EXCEPTION_CONTINUE_SEARCH;
    // Resumes the writer after its call, so the exception goes no further.
    return EXCEPTION_CONTINUE_EXECUTION;
}

void* sHandler = nullptr;

}

DebugOutputCapture::DebugOutputCapture()
{
    ::EnterCriticalSection(Lock());
    sTexts = new std::vector<std::wstring>();
    ::LeaveCriticalSection(Lock());
    // Comes after the list is made, since texts may arrive at once. The 1 puts Handler ahead of
    // the vectored handlers already registered.
    sHandler = ::AddVectoredExceptionHandler(1, Handler);
}

DebugOutputCapture::~DebugOutputCapture()
{
    ::RemoveVectoredExceptionHandler(sHandler);
    ::EnterCriticalSection(Lock());
    delete sTexts;
    sTexts = nullptr;
    ::LeaveCriticalSection(Lock());
}

std::vector<std::wstring> DebugOutputCapture::Texts() const
{
    ::EnterCriticalSection(Lock());
    // Copied under the lock, so callers can walk the result while other threads go on writing.
    std::vector<std::wstring> copy = *sTexts;
    ::LeaveCriticalSection(Lock());
    return copy;
}

bool DebugOutputCapture::Contains(const std::wstring& text) const
{
    return CountOf(*this, text) != 0;
}

bool DebugOutputCapture::ContainsPart(const std::wstring& part) const
{
    return CountPartOf(*this, part) != 0;
}

size_t CountOf(const DebugOutputCapture& capture, const std::wstring& text)
{
    size_t number = 0;
    for (const std::wstring& each : capture.Texts())
        number += each == text ? 1 : 0;
    return number;
}

size_t CountPartOf(const DebugOutputCapture& capture, const std::wstring& part)
{
    size_t number = 0;
    // Adds at most 1 per text, however often part occurs in it.
    for (const std::wstring& each : capture.Texts())
        number += each.find(part) != std::wstring::npos ? 1 : 0;
    return number;
}

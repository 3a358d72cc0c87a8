/*
 * Remembers which input is being read and where to save it, so that a fault at any later point can
 * still write it out. Report does the saving, called either by the engine or by the exception
 * filter that Install sets.
 */
#include "tests/Fuzz/Engine/FaultRecord.h"

#include <windows.h>

#include <stdio.h>

namespace Fuzz
{

namespace
{

// Not owned: the input must stay alive until the next SetCurrent.
const Bytes* sInput = _null;
std::string sFile;

_bool WriteInput()
{
    const size_t slash = sFile.find_last_of('\\');
    // Creates the last folder level only; the result is ignored because the folder may already
    // exist.
    if (slash != std::string::npos)
        ::CreateDirectoryA(sFile.substr(0, slash).c_str(), _null);
    HANDLE file = ::CreateFileA(sFile.c_str(), GENERIC_WRITE, 0, _null, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, _null);
    if (file == INVALID_HANDLE_VALUE)
        return _false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, sInput->data(), (DWORD) sInput->size(), &written, _null);
    ::CloseHandle(file);
    return ok && written == sInput->size();
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* exception)
{
    char kind[64];
    sprintf(kind, "exception 0x%08lX at %p", exception->ExceptionRecord->ExceptionCode,
            exception->ExceptionRecord->ExceptionAddress);
    FaultRecord::Report(kind);
    // Report returns before its own flush when there is no input.
    fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

}

void FaultRecord::SetCurrent(const Bytes* input, const std::string& file)
{
    sInput = input;
    sFile = file;
}

void FaultRecord::Install()
{
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::SetUnhandledExceptionFilter(OnUnhandled);
}

void FaultRecord::Report(const char* kind)
{
    if (sInput == _null)
    {
        printf("fault: %s (no input)\n", kind);
        return;
    }
    if (WriteInput())
        printf("fault: %s; input of %u bytes written to %s\n", kind, (unsigned int) sInput->size(), sFile.c_str());
    else
        printf("fault: %s; the input could not be written to %s\n", kind, sFile.c_str());
    fflush(stdout);
}

}

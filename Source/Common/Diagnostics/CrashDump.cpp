/*
 * A crash is saved as a minidump by a function looked up in the debug help library at run time.
 * Write loads the library and finds the function, WriteDumpFile makes the file and fills it, and
 * the library is released again once the result is known. It has to run on the faulting thread,
 * whose id is stored with the exception.
 */
#include "Source/Common/Diagnostics/CrashDump.h"
#include "Source/Common/Diagnostics/DebugHelp.h"
#include "Source/Common/Diagnostics/TraceFiles.h"
#include "Source/Common/Memory/AutoHandle.h"

#include <windows.h>
#include <dbghelp.h>

namespace Tessik
{

namespace
{

typedef BOOL (WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
    PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

_bool WriteDumpFile(MiniDumpWriteDumpFunction writeDump, const _char* folder, const _char* name,
    EXCEPTION_POINTERS* exception)
{
    _char path[TraceFiles::_PATH_SIZE];
    TraceFiles::FormatDumpName(path, folder, System::GetLocalTime(), name);
    // Before the file, since CreateFileW makes no missing folders.
    TraceFiles::CreateLogFolder(folder);
    AutoHandle file(::CreateFileW(path, GENERIC_WRITE, 0, _null, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, _null));
    if (!file.IsValid())
        return _false;
    MINIDUMP_EXCEPTION_INFORMATION information;
    information.ThreadId = ::GetCurrentThreadId();
    information.ExceptionPointers = exception;
    // The exception pointers are addresses in this process, the one that writes the dump.
    information.ClientPointers = FALSE;
    return writeDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpNormal, &information, _null,
               _null) != FALSE;
}

}

_bool CrashDump::Write(const _char* folder, const _char* name, _EXCEPTION_POINTERS* exception)
{
    HMODULE module = static_cast<HMODULE>(DebugHelp::LoadModule());
    if (module == _null)
        return _false;
    MiniDumpWriteDumpFunction writeDump = reinterpret_cast<MiniDumpWriteDumpFunction>(
        reinterpret_cast<void*>(::GetProcAddress(module, "MiniDumpWriteDump")));
    const _bool written = writeDump != _null && WriteDumpFile(writeDump, folder, name, exception);
    ::FreeLibrary(module);
    return written;
}

}

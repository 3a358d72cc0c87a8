/*
 * Trace and error texts from the Trace methods and the free functions meet in FormatAndWrite,
 * which formats them once and lets WriteToOutput choose the target by the mode of the shared trace
 * object. That object, fetched from the registry at each call, also holds the log handles, the
 * message count and the error box switch; without it nothing is written. SetMode prepares the
 * target, and the module that published the object closes its resources at module end.
 */
#include "Source/Common/Diagnostics/Trace.h"
#include "Common/TraceLine.h"
#include "Source/Common/Diagnostics/Console.h"
#include "Source/Common/Diagnostics/ErrorBox.h"
#include "Source/Common/Diagnostics/LogFile.h"
#include "Source/Common/Diagnostics/TraceFiles.h"
#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Diagnostics/TraceWindow.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>
#include <stdarg.h>

namespace Tessik
{

namespace
{

void WriteToOutput(TraceObject& trace, _bool error, const _char* text)
{
    switch (trace.mMode)
    {
    case Trace::_MODE_DEBUGGER:
        ::OutputDebugStringW(text);
        break;
    case Trace::_MODE_WINDOW:
        TraceWindow::Write(trace, text);
        break;
    case Trace::_MODE_LOGFILE:
        // Only the log file mode separates error lines from trace lines; the other modes ignore
        // error.
        LogFile::Write(error ? trace.mErrorLog : trace.mTraceLog, text, trace.mMaxLogSize);
        break;
    case Trace::_MODE_CONSOLE:
        // Passed as an argument, so percent signs in the finished text are not read as format
        // codes.
        Console::Print(L"%s", text);
        break;
    default:
        break;
    }
}

void FormatAndWrite(_bool error, const _char* format, va_list arguments)
{
    TraceObject* trace = TraceRegistry::GetTrace();
    if (trace == _null)
        return;
    _char buffer[Trace::_BUFFER_SIZE];
    ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(&trace->mMessageCount));
    // A null format is reported by the formatter; there is nothing to write.
    StringFormatter::FormatBufferV(buffer, Trace::_BUFFER_SIZE, format, arguments);
    if (format == _null)
        return;
    WriteToOutput(*trace, error, buffer);
    // After the output, because Abort in the box ends the process and the line would be lost.
    if (error && trace->mErrorBox != 0)
        ErrorBox::Show(buffer);
}

void OpenLogFiles(TraceObject& trace)
{
    if (trace.mTraceLog != _null)
        return;
    _char folder[TraceFiles::_PATH_SIZE];
    _char name[TraceFiles::_PATH_SIZE];
    _char path[TraceFiles::_PATH_SIZE];
    TraceFiles::GetProcessFolder(folder);
    TraceFiles::GetProcessName(name, _true);
    TraceFiles::CreateLogFolder(folder);
    // One start time for both names, so the pair of files can be matched.
    const SystemTime start = System::GetLocalTime();
    TraceFiles::FormatTraceLogName(path, folder, start, name);
    trace.mTraceLog = LogFile::Create(path);
    TraceFiles::FormatErrorLogName(path, folder, start, name);
    // May still be open from an earlier call in which only the trace log could not be created.
    LogFile::Close(trace.mErrorLog);
    trace.mErrorLog = LogFile::Create(path);
}

void FormatUtcTime(_char* buffer, _dword size)
{
    SYSTEMTIME time;
    ::GetSystemTime(&time);
    // Month 3 becomes 03; a text with a four-digit year has 22 characters, well within the
    // callers' 64.
    StringFormatter::FormatBuffer(buffer, size, L"[%.4d/%.2d/%.2d %.2d:%.2d:%.2d] ", time.wYear, time.wMonth,
        time.wDay, time.wHour, time.wMinute, time.wSecond);
}

// At module end the module whose object was published closes the window, the
// font and both log files, and clears the registry entry.
struct TraceModuleEnd
{
    ~TraceModuleEnd()
    {
        TraceObject* own = TraceRegistry::GetOwnTrace();
        if (TraceRegistry::GetTrace() != own)
            return;
        TraceWindow::Destroy(*own);
        LogFile::Close(own->mTraceLog);
        LogFile::Close(own->mErrorLog);
        own->mTraceLog = _null;
        own->mErrorLog = _null;
        TraceRegistry::UnpublishOwnTrace();
    }
} sModuleEnd;

}

void Trace::SetMode(_dword mode)
{
    TraceObject* trace = TraceRegistry::GetTrace();
    if (trace == _null)
        return;
    trace->mMode = mode;
    trace->mMaxLogSize = _MAX_LOG_SIZE;
    if (mode == _MODE_WINDOW)
        TraceWindow::Show(*trace);
    else
        TraceWindow::Hide(*trace);
    // Leaving this mode keeps the files open, so a later return goes on in the same ones.
    if (mode == _MODE_LOGFILE)
        OpenLogFiles(*trace);
}

_dword Trace::GetMode()
{
    TraceObject* trace = TraceRegistry::GetTrace();
    return trace != _null ? trace->mMode : (_dword) _MODE_NONE;
}

void Trace::Print(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndWrite(_false, format, arguments);
    va_end(arguments);
}

void Trace::PrintError(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndWrite(_true, format, arguments);
    va_end(arguments);
}

void TracePrint(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndWrite(_false, format, arguments);
    va_end(arguments);
}

void TracePrintError(const _char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatAndWrite(_true, format, arguments);
    va_end(arguments);
}

void Trace::PrintTime()
{
    _char buffer[64];
    FormatUtcTime(buffer, 64);
    Print(L"%s", buffer);
}

// Goes through PrintError, so with the error box on the time alone brings up a box.
void Trace::PrintErrorTime()
{
    _char buffer[64];
    FormatUtcTime(buffer, 64);
    PrintError(L"%s", buffer);
}

// The switch lives in the shared object, so it applies to every module that writes through it.
void Trace::SetErrorBox(_bool on)
{
    TraceObject* trace = TraceRegistry::GetTrace();
    if (trace != _null)
        trace->mErrorBox = on ? 1 : 0;
}

_bool Trace::GetErrorBox()
{
    TraceObject* trace = TraceRegistry::GetTrace();
    return trace != _null && trace->mErrorBox != 0;
}

}

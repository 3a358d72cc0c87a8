// The process's trace object: channel-tagged log lines, error lines, assertion
// and crash reports. All modules write through the one published object; its
// mode decides where the text goes. The engine assertion that reports through
// it, TESSIK_ASSERT, comes with it.
#pragma once

#include "Common/Assert.h"
#include "Common/TessikTypes.h"
#include "Common/TraceLine.h"

struct _EXCEPTION_POINTERS;

namespace Tessik
{

class Trace
{
public:
    enum
    {
        _MODE_DEBUGGER = 0,
        _MODE_WINDOW   = 1,
        _MODE_LOGFILE  = 2,
        _MODE_CONSOLE  = 3,
        _MODE_NONE     = 4,

        _BUFFER_SIZE   = _TRACE_LINE_SIZE, // characters of one formatted text
        _MAX_LOG_SIZE  = 0xC800000,        // bytes after which a log file restarts empty
    };

    // Selects where the following lines go: 0 debugger output, 1 the trace
    // window (made on the calling thread, which must pump messages), 2 the two
    // log files in "Log" beside the executable (opened once per process on the
    // first switch), 3 the console, anything else nowhere. Any mode but 1 hides
    // the window. Main thread.
    static void SetMode(_dword mode);
    // The current mode; _MODE_NONE when no trace object is published.
    static _dword GetMode();

    // Formats into 2048 characters (cut to 2047) and writes to the trace output
    // (Print) or the error output (PrintError, followed by the error box when
    // it is on). Any thread; each text is written whole.
    static void Print(const _char* format, ...);
    static void PrintError(const _char* format, ...);
    // The current UTC time as "[YYYY/MM/DD hh:mm:ss] " to the trace / error output.
    static void PrintTime();
    static void PrintErrorTime();

    // The error box (Abort, Retry, Ignore after every PrintError); off by default.
    static void SetErrorBox(_bool on);
    static _bool GetErrorBox();

    // Reports a failed precondition (build date, expression, file, line and the
    // call stack) to the error output and returns; execution goes on.
    static void Assert(const _char* expression, const _char* file, _dword line);

    // The process's unhandled-exception filter: writes the minidump
    // "Log\[time] name [EXP].dmp" beside the executable and the crash report to
    // the error output. Returns EXCEPTION_CONTINUE_SEARCH (the system's own
    // handling ends the process) when SetExceptionContinueSearch is on, else
    // EXCEPTION_EXECUTE_HANDLER (the process ends with the exception code).
    static long __stdcall ExceptionFilter(_EXCEPTION_POINTERS* exception);
    // The filter's switch; off by default. The launcher turns it on.
    static void SetExceptionContinueSearch(_bool on);
};

}

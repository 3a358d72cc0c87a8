#include "Source/Common/Diagnostics/CallStack.h"
#include "Source/Common/Diagnostics/CrashDump.h"
#include "Source/Common/Diagnostics/ErrorHook.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceFiles.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Diagnostics/TraceReport.h"

#include <windows.h>

namespace Tessik
{

namespace
{

volatile LONG sContinueSearch = 0;
// The thread inside the filter, 0 when none.
volatile LONG sFilterOwner = 0;

// One crash report at a time, in static storage: the faulting thread's stack
// may be nearly used up.
_char sReportText[TraceReport::_REPORT_SIZE];

long FilterResult()
{
    return sContinueSearch != 0 ? EXCEPTION_CONTINUE_SEARCH : EXCEPTION_EXECUTE_HANDLER;
}

void ReportCrash(_EXCEPTION_POINTERS* exception)
{
    _char folder[TraceFiles::_PATH_SIZE];
    _char name[TraceFiles::_PATH_SIZE];
    TraceFiles::GetProcessFolder(folder);
    TraceFiles::GetProcessName(name, _false);
    TraceRegistry::LoadAllLibraryDebugFile();
    CrashDump::Write(folder, name, exception);
    TraceReport report(sReportText, TraceReport::_REPORT_SIZE);
    report.Append(L"Build Date : %S\r\nException Code : %08X\r\nFault address  : %08X\r\n\r\n", TraceReport::BuildDate(),
        exception->ExceptionRecord->ExceptionCode, (_dword) exception->ExceptionRecord->ExceptionAddress);
    CallStack::FrameList frames;
    CallStack::Walk(frames, *exception->ContextRecord);
    report.AppendCallStack(frames);
    report.Print();
    ErrorHook::CallOnce(report.Text());
}

}

long __stdcall Trace::ExceptionFilter(_EXCEPTION_POINTERS* exception)
{
    if (exception == _null || exception->ExceptionRecord == _null || exception->ContextRecord == _null)
        return EXCEPTION_CONTINUE_SEARCH;
    const LONG self = (LONG) ::GetCurrentThreadId();
    // A fault while this thread reports its crash (in the hook, say) is not
    // reported again.
    if (sFilterOwner == self)
        return FilterResult();
    // Crashes of other threads wait their turn for the one report buffer.
    while (::InterlockedCompareExchange(&sFilterOwner, self, 0) != 0)
        ::Sleep(10);
    ReportCrash(exception);
    ::InterlockedExchange(&sFilterOwner, 0);
    return FilterResult();
}

void Trace::SetExceptionContinueSearch(_bool on)
{
    ::InterlockedExchange(&sContinueSearch, on ? 1 : 0);
}

}

/*
 * Assertion failures are reported here: build date, expression, place and call stack are gathered
 * into one text, printed, then given to the error hook, after which execution returns to the
 * caller.
 */
#include "Source/Common/Diagnostics/CallStack.h"
#include "Source/Common/Diagnostics/ErrorHook.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Diagnostics/TraceReport.h"

namespace Tessik
{

void Trace::Assert(const _char* expression, const _char* file, _dword line)
{
    TraceRegistry::LoadAllLibraryDebugFile();
    // On the stack, so threads that assert at the same time do not share a buffer.
    _char text[TraceReport::_REPORT_SIZE];
    TraceReport report(text, TraceReport::_REPORT_SIZE);
    report.Append(L"Build Date : %S\r\nAssert Failed : %s\r\n%s:%d\r\n\r\n", TraceReport::BuildDate(), expression, file,
        line);
    CallStack::FrameList frames;
    CallStack::GetCurrentCallStack(frames);
    report.AppendCallStack(frames);
    report.Print();
    ErrorHook::Call(report.Text());
}

void AssertFailed(const _char* expression, const _char* file, _dword line)
{
    Trace::Assert(expression, file, line);
}

}

/*
 * A failed assertion becomes one report text of build date, expression, source place and call
 * stack, which is printed and then handed to the error hook.
 */
#include "Source/Common/CallStack.h"
#include "Source/Common/ErrorHook.h"
#include "Source/Common/Trace.h"
#include "Source/Common/TraceRegistry.h"
#include "Source/Common/TraceReport.h"

namespace Tessik
{

void Trace::Assert(const _char* expression, const _char* file, _dword line)
{
    TraceRegistry::LoadAllLibraryDebugFile();
    _char text[TraceReport::_REPORT_SIZE];
    TraceReport report(text, TraceReport::_REPORT_SIZE);
    report.Append(L"Build Date : %S\r\nAssert Failed : %s\r\n%s:%d\r\n\r\n", TraceReport::BuildDate(), expression, file,
        line);
    CallStack::FrameList frames;
    CallStack::GetCurrentCallStack(frames);
    report.AppendCallStack(frames);
    report.Print();
    // Last, so that the report is already printed should the hook fail.
    ErrorHook::Call(report.Text());
}

}

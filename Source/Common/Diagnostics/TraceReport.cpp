/*
 * Collects report text in a buffer supplied by the caller, tracking the used length so that each
 * Append continues where the last one ended, and finally hands the whole text to the trace's error
 * output. The object does not own the buffer, which must outlive it.
 */
#include "Source/Common/Diagnostics/TraceReport.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>

namespace Tessik
{

namespace
{

const _char* const _RULE = L"================================================================================";

}

TraceReport::TraceReport(_char* buffer, _dword size)
    : mBuffer(buffer), mSize(size), mLength(0)
{
    if (mSize > 0)
        mBuffer[0] = 0;
}

const char* TraceReport::BuildDate()
{
    return __DATE__;
}

void TraceReport::Append(const _char* format, ...)
{
    // Written as an addition so that a size of 0 cannot wrap; with one character left only the
    // terminator fits.
    if (mLength + 1 >= mSize)
        return;
    va_list arguments;
    va_start(arguments, format);
    StringFormatter::FormatBufferV(mBuffer + mLength, mSize - mLength, format, arguments);
    va_end(arguments);
    mLength += StringQuery::Length(mBuffer + mLength);
}

// The names are printed before the frames are released, so a list can be reported only once.
void TraceReport::AppendCallStack(CallStack::FrameList& frames)
{
    Append(L"%s\r\nCall stack\r\n", _RULE);
    for (const CallStack::Frame* frame = frames.GetHead(); frame != _null; frame = frame->mNext)
        Append(L"%s => %s:%u\r\n", frame->mElement.mName, frame->mElement.mFile, frame->mElement.mLine);
    Append(L"%s\r\n", _RULE);
    CallStack::Clear(frames);
    CallStack::CleanupSymbols();
    TraceRegistry::FreeAllLibraryDebugFile();
}

void TraceReport::Print() const
{
    const _bool errorBox = Trace::GetErrorBox();
    Trace::SetErrorBox(_false);
    Trace::PrintError(L"\r\n%s", mBuffer);
    Trace::SetErrorBox(errorBox);
}

}

// The text of an assertion or crash report, built in a caller's buffer: a
// header, then the call-stack block, then printed to the error output.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Diagnostics/CallStack.h"

namespace Tessik
{

class TraceReport
{
public:
    enum
    {
        _REPORT_SIZE = 8192, // characters of a report buffer
    };

    // Builds into buffer of size characters (kept terminated).
    TraceReport(_char* buffer, _dword size);

    // The build's compilation date, for example "May 21 2009" (narrow text).
    static const char* BuildDate();

    // Appends formatted text; what does not fit is cut.
    void Append(const _char* format, ...);
    // Appends "=" x 80, "\r\nCall stack\r\n", one "name => file:line\r\n" per
    // frame, "=" x 80 and "\r\n"; then frees the frames, the symbols and the
    // libraries' debug files.
    void AppendCallStack(CallStack::FrameList& frames);
    // PrintError("\r\n%s") of the report with the error box held off.
    void Print() const;

    const _char* Text() const { return mBuffer; }

private:
    _char* mBuffer;
    _dword mSize;
    _dword mLength;
};

}

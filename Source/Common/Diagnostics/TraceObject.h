// The trace object shared by every module of the process. Its layout is part
// of the binary contract: a module built elsewhere reads and writes the object
// that the first module published, so the fields stay in this order and size.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct TraceObject
{
    // Trace::_MODE_*; any other value writes nothing.
    _dword mMode;
    // Trace window, its font and its edit control; 0 when there is none.
    void* mWindow;
    void* mFont;
    void* mEdit;
    // The two log files; 0 until the first switch to the log-file mode.
    void* mTraceLog;
    void* mErrorLog;
    // Non-zero: PrintError also shows the error box.
    _dword mErrorBox;
    // One more per Print and PrintError call.
    _dword mMessageCount;
    // A log file larger than this restarts empty (set by SetMode).
    _dword mMaxLogSize;
};

static_assert(sizeof(TraceObject) == 36, "the trace object is nine 32-bit fields");
static_assert(offsetof(TraceObject, mErrorBox) == 24, "error-box flag after the six handle fields");
static_assert(offsetof(TraceObject, mMaxLogSize) == 32, "maximum log size is the last field");

}

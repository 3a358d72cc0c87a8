// Trace and error lines for the foundation's code that lies below the trace
// object (memory, the system services, threads, files) and so cannot include
// it: the same lines as Tessik::Trace::Print and Tessik::Trace::PrintError,
// written by the trace object (Source/Common/Diagnostics), which implements
// these two functions. Any thread; each line is written whole.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

enum
{
    // Characters of one formatted trace line, its terminator included.
    _TRACE_LINE_SIZE = 2048,
};

// Formats into one trace line (cut to 2047 characters) and writes it to the
// trace output (TracePrint) or the error output (TracePrintError, followed by
// the error box when it is on).
void TracePrint(const _char* format, ...);
void TracePrintError(const _char* format, ...);

}

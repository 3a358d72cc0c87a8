// ToolCommon::Print: the output of the command-line tools. It reaches the
// standard output whether that is a console, a pipe or a file, so that a
// script or a test that starts a tool can read what it says.
#pragma once

#include "Common/TessikTypes.h"

namespace ToolCommon
{

// Formats the text (Windows meaning of %s: wide) and writes it to the
// standard output: as wide text to a console, as UTF-8 to anything else;
// nothing when there is no standard output. Any thread; each call is written
// whole.
void Print(const _char* format, ...);

// 1 when the standard output is a console.
_bool HasConsoleOutput();

}

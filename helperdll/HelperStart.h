// The start of the program that the helper put in place.
#pragma once

#include "Common/TessikTypes.h"

namespace TessikHelper
{

// Starts program, quoted on its command line, followed by a blank and
// arguments when they are given and not empty. The line (at most 1024
// characters) stays UTF-16 all the way to the process, so a program in a
// folder outside the system code page starts: no inheritance, the default
// environment and folder, start-up feedback off. 1 when the process was
// created; 0 for a program name that is empty, holds a quote, or a line that
// does not fit.
_bool StartProgram(const _char* program, const _char* arguments);

}

// A failing input kept on disk: when a reader faults (an access violation,
// a heap found damaged, an engine assertion), the input it was reading is
// written to a file of its own, which the target program runs again alone
// with --run FILE.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace Fuzz
{

namespace FaultRecord
{

// The input being read from now on, and the file it goes to on a fault.
void SetCurrent(const Bytes* input, const std::string& file);
// Catches the faults that end the process (before the system's handling).
void Install();
// Writes the current input and reports kind; the run then fails.
void Report(const char* kind);

}

}

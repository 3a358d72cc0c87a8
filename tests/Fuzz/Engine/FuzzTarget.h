// The fuzz engine's view of one target: a reader of outside input as a
// function from bytes to the reader's result, the valid inputs that its
// mutation loop starts from, and the lines the reader wrote while it read.
#pragma once

#include "Common/TessikTypes.h"

#include <string>
#include <vector>

namespace Fuzz
{

typedef std::string Bytes;

struct Target
{
    // The target's name as the scripts and ctest call it ("bt_messages").
    const char* mName;
    // Once before the first input: the managers and fixtures the reader needs.
    void (*mSetUp)();
    // The valid forms of the format, and the inputs of faults fixed before.
    void (*mCorpus)(std::vector<Bytes>& corpus);
    // Reads one input that ends at a no-access page; returns the reader's
    // result as a short label ("accepted", "refused", a refusal's name).
    std::string (*mRun)(const _byte* data, _dword length);
    // The engine assertions that the reader reports by design for some bad
    // input (it goes on and refuses the input), null-terminated; they count
    // as lines. Any other assertion is a fault. May be null.
    const wchar_t* const* mExpectedAssertions;
};

// The target of this program; each target's source defines it.
const Target& TheTarget();

// Counts a line that the reader wrote to its log (digits are folded, so one
// error line with different numbers counts as one). Trace output is counted
// by the engine itself.
void CountLine(const wchar_t* line);

}

// ToolCommon::CommandLine: the arguments of a tool's command line, and the
// reading of "--option value" pairs that every tool's options follow.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace ToolCommon
{

// Takes the value of one option into the tool's options; 0 for an option it
// does not know or does not take again.
typedef _bool (*TakeOption)(Tessik::StringPtr option, Tessik::StringPtr value, void* options);

class CommandLine
{
public:
    // Splits the process's command line; no arguments when it cannot.
    CommandLine();
    ~CommandLine();

    // The arguments after the program name.
    int Count() const { return mCount > 0 ? mCount - 1 : 0; }
    wchar_t** Arguments() const { return mArguments != nullptr ? mArguments + 1 : nullptr; }
    // Hands every "--option value" pair of the arguments to take; 0 for an
    // option without its value, an empty value, or a pair that take refused.
    _bool ReadPairs(TakeOption take, void* options) const;

private:
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int mCount;
    wchar_t** mArguments;
};

}

// The command line that rundll32 hands to the helper's entry points, narrow or
// wide, read into UTF-16 and split into the source, the destination and the
// arguments.
#pragma once

#include "Common/TessikTypes.h"

namespace TessikHelper
{

enum
{
    // The command line is cut to this many characters, terminator included.
    _COMMAND_CHARACTERS = 1024,
};

// One entry point's command line and the parts found in it; every part points
// into mText. A missing part is null.
struct Command
{
    _char mText[_COMMAND_CHARACTERS];
    const _char* mSource;
    const _char* mDestination;
    const _char* mArguments;
};

// Converts line (system code page) into command.mText, zero-filled and cut to
// fit; all parts null. Characters outside the code page are lost on the way:
// the wide form below carries every path whole.
void ReadCommandLine(const char* line, Command& command);

// Copies line (UTF-16) into command.mText the same way.
void ReadWideCommandLine(const _char* line, Command& command);

// "src|dst": every "|" ends a part; the source is the text before the first,
// the destination the text after the last. Without any "|" both stay null.
void SplitSourceDestination(Command& command);

// "src|dst|arguments": the source before the first "|", the destination
// between the first and the second, the arguments after the second. Without a
// second "|" there are no arguments; without any "|" no part at all.
void SplitWithArguments(Command& command);

}

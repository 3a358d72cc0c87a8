// A UTF-16 log file: created new with the byte-order mark FEFF, written one
// text at a time, and cut back to the byte-order mark once it grows too large.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class LogFile
{
public:
    // Creates path for writing (shared for reading, replacing an old file) and
    // writes the byte-order mark. The handle, or 0 on failure.
    static void* Create(const _char* path);
    // Writes the characters of text (no terminator) at the end of file. A file
    // larger than maxSize bytes is first emptied and given the byte-order mark
    // again. A file of 0 writes nothing.
    static void Write(void* file, const _char* text, _dword maxSize);
    // Closes file unless it is 0.
    static void Close(void* file);
};

}

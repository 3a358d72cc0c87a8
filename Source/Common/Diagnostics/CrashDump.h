// The crash dump: a normal minidump of the process at an unhandled exception.
#pragma once

#include "Common/TessikTypes.h"

struct _EXCEPTION_POINTERS;

namespace Tessik
{

class CrashDump
{
public:
    // Writes "folder\Log\[local time] name [EXP].dmp" (Log made when missing)
    // with the exception of the calling thread. 0 when the debug help library
    // or its dump function is missing or the file cannot be made.
    static _bool Write(const _char* folder, const _char* name, _EXCEPTION_POINTERS* exception);
};

}

// Names and places of the trace's files: the two log files and the crash dump
// live in the folder "Log" beside the running executable.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/System/System.h"

namespace Tessik
{

class TraceFiles
{
public:
    enum
    {
        _PATH_SIZE = System::_PATH_CHARACTERS,
    };

    // The running executable's folder (without a trailing separator) and its
    // file name with or without the extension; buffers of _PATH_SIZE.
    static void GetProcessFolder(_char* buffer);
    static void GetProcessName(_char* buffer, _bool keepExtension);

    // Creates "folder\Log" (and missing parents); 1 when it exists afterwards.
    static _bool CreateLogFolder(const _char* folder);

    // "folder\Log\[stamp] name [Trace].log" and "... [Error].log", where stamp
    // is the time stamp of the start time; buffers of _PATH_SIZE.
    static void FormatTraceLogName(_char* buffer, const _char* folder, const SystemTime& start, const _char* name);
    static void FormatErrorLogName(_char* buffer, const _char* folder, const SystemTime& start, const _char* name);
    // "folder\Log\[YYYY-MM-DD hh-mm-ss(mmmm)] name [EXP].dmp"; buffer of _PATH_SIZE.
    static void FormatDumpName(_char* buffer, const _char* folder, const SystemTime& time, const _char* name);
};

}

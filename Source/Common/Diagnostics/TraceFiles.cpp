/*
 * Builds the paths the trace needs: the folder and name come from the running executable, and the
 * log and dump names are composed beneath its "Log" folder. CreateLogFolder makes that folder; the
 * formatting functions only compose text, so it has to exist before a file with such a name can be
 * created.
 */
#include "Source/Common/Diagnostics/TraceFiles.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

const _dword _STAMP_SIZE = 64;

// The format must take exactly three strings, in the order folder, stamp, name, and buffer must
// hold _PATH_SIZE characters, the size passed on below.
void FormatLogName(_char* buffer, const _char* format, const _char* folder, const SystemTime& start,
    const _char* name)
{
    _char stamp[_STAMP_SIZE];
    System::FormatTimeStamp(stamp, _STAMP_SIZE, start);
    StringFormatter::FormatBuffer(buffer, TraceFiles::_PATH_SIZE, format, folder, stamp, name);
}

}

void TraceFiles::GetProcessFolder(_char* buffer)
{
    StringFormatter::GetFilePathToBuffer(System::GetProcessFileName().Text(), buffer, _PATH_SIZE, _true);
}

void TraceFiles::GetProcessName(_char* buffer, _bool keepExtension)
{
    StringFormatter::GetFileNameToBuffer(System::GetProcessFileName().Text(), buffer, _PATH_SIZE, keepExtension, _false);
}

_bool TraceFiles::CreateLogFolder(const _char* folder)
{
    _char path[_PATH_SIZE];
    return FileSystem::CreateDir(StringFormatter::FormatBuffer(path, _PATH_SIZE, L"%s\\Log", folder));
}

void TraceFiles::FormatTraceLogName(_char* buffer, const _char* folder, const SystemTime& start, const _char* name)
{
    FormatLogName(buffer, L"%s\\Log\\[%s] %s [Trace].log", folder, start, name);
}

void TraceFiles::FormatErrorLogName(_char* buffer, const _char* folder, const SystemTime& start, const _char* name)
{
    FormatLogName(buffer, L"%s\\Log\\[%s] %s [Error].log", folder, start, name);
}

void TraceFiles::FormatDumpName(_char* buffer, const _char* folder, const SystemTime& time, const _char* name)
{
    // Fixed widths with leading zeros keep dumps in time order when sorted by name: month 5
    // becomes 05 and 45 milliseconds become (0045).
    StringFormatter::FormatBuffer(buffer, _PATH_SIZE, L"%s\\Log\\[%.4d-%.2d-%.2d %.2d-%.2d-%.2d(%.4d)] %s [EXP].dmp",
        folder, time.mYear, time.mMonth, time.mDay, time.mHour, time.mMinute, time.mSecond, time.mMilliseconds, name);
}

}

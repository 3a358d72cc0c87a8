/*
 * Formats each line of the lobby framework into a buffer and passes it to the trace with a prefix.
 */
#include "VKShell/Lobby/VKLobbyLog.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/StringFormatter.h"

#include <stdarg.h>

void VKLobbyLog::Destroy(_dword flags)
{
    if ((flags & 1) != 0)
        delete this;
}

void VKLobbyLog::Log(const _char* format, ...)
{
    // The buffer is local to the call, so calls share no text.
    _char line[_LINE_CHARACTERS];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(line, _LINE_CHARACTERS, format, arguments);
    va_end(arguments);
    Tessik::Trace::Print(L"[IS] %s\r\n", line);
}

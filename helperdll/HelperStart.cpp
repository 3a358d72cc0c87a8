/*
 * Builds a quoted command line in a fixed stack buffer and creates the process from it. Append
 * guards the buffer's end for each piece, and a single piece that does not fit stops the start, so
 * a cut line never runs.
 */
#include "helperdll/HelperStart.h"
#include "helperdll/HelperCommand.h"

#include <windows.h>

namespace TessikHelper
{

namespace
{

// Appends text at line[length]; 0 when it (with the terminator) does not fit.
_bool Append(_char* line, _dword& length, const _char* text)
{
    for (; *text != 0; text++)
    {
        // Keeps one place for the terminator: the last character can go to index 1022 and the zero
        // to 1023.
        if (length + 1 >= _COMMAND_CHARACTERS)
            return _false;
        line[length++] = *text;
    }
    line[length] = 0;
    return _true;
}

_bool HoldsQuote(const _char* text)
{
    for (; *text != 0; text++)
        if (*text == L'"')
            return _true;
    return _false;
}

// "\"program\" arguments" into line (of _COMMAND_CHARACTERS).
_bool BuildLine(const _char* program, const _char* arguments, _char* line)
{
    _dword length = 0;
    line[0] = 0;
    // A quote inside the name would close the quoted part early and turn the rest into arguments.
    if (program == _null || program[0] == 0 || HoldsQuote(program))
        return _false;
    if (!Append(line, length, L"\"") || !Append(line, length, program) || !Append(line, length, L"\""))
        return _false;
    if (arguments == _null || arguments[0] == 0)
        return _true;
    return Append(line, length, L" ") && Append(line, length, arguments);
}

}

_bool StartProgram(const _char* program, const _char* arguments)
{
    // Has to be a writable array, because CreateProcessW may change the command line in place.
    _char line[_COMMAND_CHARACTERS];
    if (!BuildLine(program, arguments, line))
        return _false;
    STARTUPINFOW startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION process;
    ::ZeroMemory(&process, sizeof(process));
    // With no application name given, the system takes the program from the quoted first part of
    // line. Closing the two handles afterwards does not end the process.
    if (!::CreateProcessW(_null, line, _null, _null, FALSE, 0, _null, _null, &startup, &process))
        return _false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return _true;
}

}

#include <windows.h>

#include "Common/TraceLine.h"
#include "Source/Common/System/Registry.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

// Every registry name whose value is an address in this process.
const _char* const sRegistryNames[] = {
    L"TessikMath",
    L"TessikTrace",
    L"TessikMemory",
    L"TessikSystem",
    L"TessikException",
    L"TessikCallStack",
    L"TessikMainWindow",
    L"TessikResourceCache",
    L"TessikResourceManager",
    L"TessikResourceDownloader",
    L"TessikResourceReplacer",
    L"TessikRenderDevice",
    L"TessikSoundDevice",
    L"TessikNetworkManager",
    L"TessikDatabaseManager",
    L"TessikNewGUIManager",
    L"TessikScriptSystem",
};

const _dword _REGISTRY_NAME_NUMBER = sizeof(sRegistryNames) / sizeof(sRegistryNames[0]);

// For its lifetime, every registry variable that holds an address reads
// "00000000"; the destructor writes the addresses back.
class BlankedRegistry
{
public:
    BlankedRegistry()
    {
        for (_dword index = 0; index < _REGISTRY_NAME_NUMBER; index++)
        {
            mValues[index] = 0;
            if (GetEnvironmentValue(sRegistryNames[index], mValues[index]) && mValues[index] != 0)
                SetEnvironmentValue(sRegistryNames[index], L"00000000");
        }
    }
    ~BlankedRegistry()
    {
        _char text[16];
        for (_dword index = 0; index < _REGISTRY_NAME_NUMBER; index++)
            if (mValues[index] != 0)
                SetEnvironmentValue(sRegistryNames[index], StringFormatter::FormatBuffer(text, 16, L"%.8x", mValues[index]));
    }

private:
    _dword mValues[_REGISTRY_NAME_NUMBER];
};

// The child's command line: the program quoted, so that a path with blanks
// cannot name another program, then the arguments. 0 for a program that holds
// a quote or is empty.
_bool BuildCommandLine(StringPtr program, StringPtr arguments, String& line)
{
    if (program.Length() == 0 || program.IndexOf(L'"') != (_dword) -1)
        return _false;
    line = L"\"";
    line += program;
    line += L"\"";
    if (arguments.Length() > 0)
    {
        line += L" ";
        line += arguments;
    }
    return _true;
}

}

_bool System::StartProcess(StringPtr program, StringPtr arguments, StringPtr folder)
{
    String line;
    if (!BuildCommandLine(program, arguments, line))
    {
        TracePrintError(L"[KL] StartProcess : not a program path : %s\r\n", (const _char*) program);
        return _false;
    }
    STARTUPINFOW startup;
    ::ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION process;
    ::ZeroMemory(&process, sizeof(process));
    // The wide call takes a writable command line; the string's own buffer is.
    _char* writable = const_cast<_char*>((const _char*) line);
    BOOL created = FALSE;
    {
        BlankedRegistry blanked;
        created = ::CreateProcessW(_null, writable, _null, _null, FALSE, CREATE_UNICODE_ENVIRONMENT, _null,
                                   folder.Length() > 0 ? (const _char*) folder : _null, &startup, &process);
    }
    if (!created)
        return _false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return _true;
}

}

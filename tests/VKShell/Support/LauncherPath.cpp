#include "tests/VKShell/Support/LauncherPath.h"

#include <windows.h>

namespace VKShellTest
{

Tessik::String LauncherExePath()
{
    return BuildPath(VKSHELL_EXE_PATH);
}

Tessik::String BuildPath(const char* unixPath)
{
    _char path[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, unixPath, -1, path, MAX_PATH);
    // CMake hands a Unix path; Wine maps / to the root drive.
    Tessik::String text(L"Z:");
    text += path;
    for (_dword i = 0; i < text.Length(); i++)
        if (text[i] == L'/')
            const_cast<_char*>((const _char*) text)[i] = L'\\';
    return text;
}

}

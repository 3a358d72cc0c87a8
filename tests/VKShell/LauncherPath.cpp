#include "LauncherPath.h"

#include <windows.h>

namespace VKShellTest
{

Tessik::String LauncherExePath()
{
    _char path[MAX_PATH];
    ::MultiByteToWideChar(CP_ACP, 0, VKSHELL_EXE_PATH, -1, path, MAX_PATH);
    // CMake hands a Unix path; Wine maps / to the root drive.
    Tessik::String text(L"Z:");
    text += path;
    for (_dword i = 0; i < text.Length(); i++)
        if (text[i] == L'/')
            const_cast<_char*>((const _char*) text)[i] = L'\\';
    return text;
}

}

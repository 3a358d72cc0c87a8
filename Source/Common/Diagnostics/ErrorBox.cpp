#include "Source/Common/Diagnostics/ErrorBox.h"

#include <windows.h>

namespace Tessik
{

void ErrorBox::Show(const _char* text)
{
    const int answer = ::MessageBoxW(_null, text, L"Quorlith Diagnose System", MB_ABORTRETRYIGNORE | MB_SETFOREGROUND);
    // Ignore, or a box that could not be shown, goes on.
    if (answer != IDABORT && answer != IDRETRY)
        return;
    if (answer == IDRETRY && ::IsDebuggerPresent())
        ::DebugBreak();
    ::ExitProcess(_EXIT_CODE);
}

}

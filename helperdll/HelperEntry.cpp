// The helper DLL's entry and its four rundll32 entry points. Each reads its
// command line, does its work, and ends by removing the helper.
#include "HelperCommand.h"
#include "HelperEnd.h"
#include "HelperFiles.h"
#include "HelperStart.h"

#include <windows.h>

namespace
{

HMODULE sModule = _null;

}

extern "C" BOOL WINAPI HelperEntry(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        sModule = instance;
    return TRUE;
}

// "path": deletes the file, waiting while it is held.
extern "C" void WINAPI HelperDelete(HWND, HINSTANCE, LPSTR line, int)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line, command);
    TessikHelper::DeleteWaiting(command.mText, TessikHelper::StandardRetry());
    TessikHelper::EndHelper(sModule);
}

// "src|dst": puts src in the place of dst.
extern "C" void WINAPI HelperMove(HWND, HINSTANCE, LPSTR line, int)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line, command);
    TessikHelper::SplitSourceDestination(command);
    TessikHelper::Replace(command.mSource, command.mDestination, TessikHelper::StandardRetry());
    TessikHelper::EndHelper(sModule);
}

// "src|dst": puts src in the place of dst and starts it. A failed replacement
// starts nothing.
extern "C" void WINAPI HelperMoveAndRun(HWND, HINSTANCE, LPSTR line, int)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line, command);
    TessikHelper::SplitSourceDestination(command);
    if (TessikHelper::Replace(command.mSource, command.mDestination, TessikHelper::StandardRetry()))
        TessikHelper::StartProgram(command.mDestination, _null);
    TessikHelper::EndHelper(sModule);
}

// "src|dst|arguments": puts src in the place of dst and starts it with the
// arguments. A failed replacement starts nothing.
extern "C" void WINAPI HelperMoveAndRunCommand(HWND, HINSTANCE, LPSTR line, int)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line, command);
    TessikHelper::SplitWithArguments(command);
    if (TessikHelper::Replace(command.mSource, command.mDestination, TessikHelper::StandardRetry()))
        TessikHelper::StartProgram(command.mDestination, command.mArguments);
    TessikHelper::EndHelper(sModule);
}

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

// Reads the line, splits it with split, puts the source in the place of the
// destination and, with start, starts the destination with the arguments
// found. A failed replacement starts nothing.
__attribute__((noreturn)) void ReplaceAndEnd(LPSTR line, void (*split)(TessikHelper::Command&), _bool start)
{
    TessikHelper::Command command;
    TessikHelper::ReadCommandLine(line, command);
    split(command);
    if (TessikHelper::Replace(command.mSource, command.mDestination, TessikHelper::StandardRetry()) && start)
        TessikHelper::StartProgram(command.mDestination, command.mArguments);
    TessikHelper::EndHelper(sModule);
}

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
    ReplaceAndEnd(line, TessikHelper::SplitSourceDestination, _false);
}

// "src|dst": puts src in the place of dst and starts it.
extern "C" void WINAPI HelperMoveAndRun(HWND, HINSTANCE, LPSTR line, int)
{
    ReplaceAndEnd(line, TessikHelper::SplitSourceDestination, _true);
}

// "src|dst|arguments": puts src in the place of dst and starts it with the
// arguments.
extern "C" void WINAPI HelperMoveAndRunCommand(HWND, HINSTANCE, LPSTR line, int)
{
    ReplaceAndEnd(line, TessikHelper::SplitWithArguments, _true);
}

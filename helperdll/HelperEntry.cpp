// The helper DLL's entry and its rundll32 entry points. Each reads its
// command line, does its work, and ends by removing the helper. Every entry
// has a wide twin of the same name with "W" appended: rundll32 looks for that
// form first and hands it the command line in UTF-16, so paths outside the
// system code page arrive whole; the narrow forms serve callers that name them.
#include "helperdll/HelperCommand.h"
#include "helperdll/HelperEnd.h"
#include "helperdll/HelperFiles.h"
#include "helperdll/HelperStart.h"

#include <windows.h>

namespace
{

HMODULE sModule = _null;

// Splits the command with split, puts the source in the place of the
// destination and, with start, starts the destination with the arguments
// found. A failed replacement starts nothing.
__attribute__((noreturn)) void ReplaceAndEnd(TessikHelper::Command& command,
                                             void (*split)(TessikHelper::Command&), _bool start)
{
    split(command);
    if (TessikHelper::Replace(command.mSource, command.mDestination, TessikHelper::StandardRetry()) && start)
        TessikHelper::StartProgram(command.mDestination, command.mArguments);
    TessikHelper::EndHelper(sModule);
}

__attribute__((noreturn)) void DeleteAndEnd(TessikHelper::Command& command)
{
    TessikHelper::DeleteWaiting(command.mText, TessikHelper::StandardRetry());
    TessikHelper::EndHelper(sModule);
}

// The command of a narrow entry and of a wide one.
struct NarrowCommand : TessikHelper::Command
{
    explicit NarrowCommand(LPSTR line) { TessikHelper::ReadCommandLine(line, *this); }
};

struct WideCommand : TessikHelper::Command
{
    explicit WideCommand(LPWSTR line) { TessikHelper::ReadWideCommandLine(line, *this); }
};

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
    NarrowCommand command(line);
    DeleteAndEnd(command);
}

extern "C" void WINAPI HelperDeleteWide(HWND, HINSTANCE, LPWSTR line, int)
{
    WideCommand command(line);
    DeleteAndEnd(command);
}

// "src|dst": puts src in the place of dst.
extern "C" void WINAPI HelperMove(HWND, HINSTANCE, LPSTR line, int)
{
    NarrowCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitSourceDestination, _false);
}

extern "C" void WINAPI HelperMoveWide(HWND, HINSTANCE, LPWSTR line, int)
{
    WideCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitSourceDestination, _false);
}

// "src|dst": puts src in the place of dst and starts it.
extern "C" void WINAPI HelperMoveAndRun(HWND, HINSTANCE, LPSTR line, int)
{
    NarrowCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitSourceDestination, _true);
}

extern "C" void WINAPI HelperMoveAndRunWide(HWND, HINSTANCE, LPWSTR line, int)
{
    WideCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitSourceDestination, _true);
}

// "src|dst|arguments": puts src in the place of dst and starts it with the
// arguments.
extern "C" void WINAPI HelperMoveAndRunCommand(HWND, HINSTANCE, LPSTR line, int)
{
    NarrowCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitWithArguments, _true);
}

extern "C" void WINAPI HelperMoveAndRunCommandWide(HWND, HINSTANCE, LPWSTR line, int)
{
    WideCommand command(line);
    ReplaceAndEnd(command, TessikHelper::SplitWithArguments, _true);
}

// VKShellDialog: the launcher's entry and its body. WinMain builds the context,
// reads the developer options, creates the engine singletons, keeps a single
// instance, runs the shell and, when the game asks for it, starts the launcher
// again.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Threads/Thread.h"

#include <windows.h>

class VKShellContext;

namespace VKShellDialog
{

// The name of the single-instance mutex.
extern const _char* const _SINGLE_INSTANCE_MUTEX;

// 1 when the UTF-16 command line holds "-u" anywhere (also inside a word).
_bool HasNoNewsSwitch(const _char* commandLine);

// Start-up and shutdown of one launcher process; returns WinMain's result (0).
// The window runs shellProcedure on the shell thread: the update procedure,
// or a test launcher's stand-in for it.
int Main(HINSTANCE instance, const char* commandLine, Tessik::Thread::UpdateFunction shellProcedure);

// Runs the shell: mounts the launcher's archive, reads the settings, shows the
// modal main window, runs the game and releases everything. Returns the game's
// exit code, or 0 when no game ran.
int RunShell(VKShellContext* context, HINSTANCE instance);

// Runs the game object when one exists and returns its exit code (0 without
// one). On the direct path (fastrun without an index-server address) it first
// initialises the object with the remembered account name, no framework and
// the launch settings; on the window path the window did that. Main thread.
int RunGame(VKShellContext& context);

// The modal main window's procedure.
INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}

// VKShellWindow: the launcher's modal main window (dialog template 101): its
// message handling and the ends of its modal loop. Its ids and private
// messages are in VKShellWindowIds.h.
#pragma once

#include "VKShell/Face/VKShellWindowIds.h"

#include "Common/TessikTypes.h"

#include <windows.h>

class VKShellContext;

namespace VKShellWindow
{

// Handles one message of the main window. Every path that ends the window
// clears the context's window handle first: the shell thread polls it.
// The start message makes the game object, initialises it with the account
// name, the framework and the launch settings, stores it and ends the window;
// it is ignored once a game object exists, and when no object can be made an
// error line is written and the LOGIN button is enabled again.
INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Shell thread: ends the window with result. The context's window handle is
// cleared at once; the dialog itself is ended on the window thread.
void EndFromShellThread(VKShellContext& context, HWND window, INT_PTR result);

// Window thread: clears the context's window handle, then ends the dialog.
void EndWindow(VKShellContext& context, HWND window, INT_PTR result);

}

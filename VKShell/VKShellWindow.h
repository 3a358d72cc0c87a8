// VKShellWindow: the launcher's modal main window (dialog template 101).
#pragma once

#include <windows.h>

class VKShellContext;

namespace VKShellWindow
{

enum
{
    _DIALOG_TEMPLATE = 101,
    // Control ids.
    _LOGIN_BUTTON = 1001,
    // Private message, posted by the shell thread: create, initialise and
    // start the game object.
    _MESSAGE_START_GAME = 1106,
};

// Handles one message of the main window. Every path that ends the window
// clears the context's window handle first: the shell thread polls it.
// The start message makes the game object, initialises it with the account
// name, the framework and the launch settings, stores it and ends the window;
// it is ignored once a game object exists, and when no object can be made an
// error line is written and the LOGIN button is enabled again.
INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}

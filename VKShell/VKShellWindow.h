// VKShellWindow: the launcher's modal main window (dialog template 101).
#pragma once

#include <windows.h>

class VKShellContext;

namespace VKShellWindow
{

enum
{
    _DIALOG_TEMPLATE = 101,
};

// Handles one message of the main window. Every path that ends the window
// clears the context's window handle first: the shell thread polls it.
INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}

// The pieces of the main window's message handling, each in a file of its own.
// Window thread.
#pragma once

#include "Common/TessikTypes.h"

#include <windows.h>

class VKShellContext;

namespace VKShellWindow
{

// WM_INITDIALOG: icon, languages, news page, tables, controls, centring, the
// account fields and the shell thread.
void Initialise(VKShellContext& context, HWND window);
// WM_COMMAND of control id with its notification.
void HandleCommand(VKShellContext& context, HWND window, int id, int notification);
// The account fields and their three boxes from the context.
void ShowAccount(VKShellContext& context, HWND window);
// A click on one of the three account boxes: the boxes and flags that follow.
void ToggleAccountBox(VKShellContext& context, HWND window, int id);

}

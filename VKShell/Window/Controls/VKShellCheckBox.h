// The skinned check boxes of the main window keep their checked state as the
// control's user data (0 or 1), from which the controls draw them. Window
// thread.
#pragma once

#include "Common/TessikTypes.h"

#include <windows.h>

namespace VKShellCheckBox
{

// The checked state of the box id of window.
_bool IsChecked(HWND window, int id);
// Sets it and shows it at once.
void SetChecked(HWND window, int id, _bool checked);

}

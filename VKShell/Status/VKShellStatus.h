// VKShellStatus: the main window's lines as the shell thread words them: the
// error line, the wait line, the bars' captions, the loading line and LOGIN,
// in the texts of the window's language. Shell thread: each call goes through
// the window's face (the painting happens on the window thread) and does
// nothing once the window is gone (a null window).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

namespace VKShellStatus
{

// The ShellUI text of key in the window's language (the key itself when the
// table has none).
Tessik::StringPtr ShellText(Tessik::StringPtr key);

// The error line 1034: "<font color=0000FF>text of key</font>" when coloured,
// else the plain text of key; made visible.
void ShowErrorLine(HWND window, Tessik::StringPtr key, _bool coloured);
// The error line 1034 with a text of its own, made visible.
void ShowErrorText(HWND window, Tessik::StringPtr text);
// The error line 1034 = "text of key ...", made visible: what the procedure
// is doing or waiting for.
void ShowWaitLine(HWND window, Tessik::StringPtr key);
// A bar's caption (1022 or 1033): "<font color=00FFFF>Version version</font>
// text of key ...", made visible.
void ShowBarCaption(HWND window, int bar, Tessik::StringPtr version, Tessik::StringPtr key);
// The progress line 1007 = "<font color=00FF00>Loading</font>".
void ShowLoadingLine(HWND window);
// Sets the control's text only when it differs from the text it shows.
void SetTextWhenChanged(HWND window, int id, Tessik::StringPtr text);
// LOGIN: disabled, or enabled exactly when both account fields hold text.
void DisableLogin(HWND window);
void EnableLoginWhenFilled(HWND window);

}

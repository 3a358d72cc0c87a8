// IShellWindow: the main window as the shell thread acts on it. The update
// procedure, the lobby link and the context's download tasks set the texts,
// the visibility and the enabled state of the window's controls (named by the
// ids of VKShellWindowIds.h), move its progress areas and ask the window
// thread by message for what that thread does itself; they reach the window
// only through this face. The window implements it: one instance around the
// modal window, published while it lives. Shell thread: every operation takes
// the main window's handle and at most asks for repaints; the painting itself
// happens on the window thread.
#pragma once

#include "Common/Singleton.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

class IShellWindow : public Tessik::Singleton<IShellWindow>
{
public:
    // The control's text, and its text set and the control shown.
    virtual void SetControlText(HWND window, int control, Tessik::StringPtr text) = 0;
    virtual void ShowControlText(HWND window, int control, Tessik::StringPtr text) = 0;
    // The text the control shows (at most 1023 characters).
    virtual Tessik::String GetControlText(HWND window, int control) = 0;
    virtual void EnableControl(HWND window, int control, _bool enabled) = 0;
    // LOGIN enabled exactly when both account fields hold text.
    virtual void UpdateLogin(HWND window) = 0;

    // The progress areas. A bar shown or not (only a change acts): the
    // manifest bar shown hides the error line, either bar hidden hides both.
    virtual void ShowManifestBar(HWND window, _bool shown) = 0;
    virtual void ShowGameFilesBar(HWND window, _bool shown) = 0;
    // Once: the background percentage is shown, at fraction (0..1).
    virtual void ShowBackgroundPercent(HWND window, float fraction) = 0;
    // The values (0..1); a bar repaints only when it moved by 0.1 percentage
    // points or more, the background percentage by 1 point or more. While the
    // manifest bar is hidden, the background-version line shown and no
    // manifest task runs, its value goes to the background percentage line.
    virtual void SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns) = 0;
    virtual void SetGameFilesBarValue(HWND window, float fraction) = 0;
    virtual void SetBackgroundPercentValue(HWND window, float fraction) = 0;
    // The background-version line, and the current-version line (the
    // background lines hidden, LOGIN following the account fields).
    virtual void ShowBackgroundVersion(HWND window, Tessik::StringPtr version) = 0;
    virtual void ShowCurrentVersion(HWND window, Tessik::StringPtr version) = 0;

    // What the window thread does itself. Posts 1105: the window shows the
    // login state. Posts 1106: the window makes and starts the game object.
    virtual void PostShowLogin(HWND window) = 0;
    virtual void PostStartGame(HWND window) = 0;
    // Ends the window with result: the context's window handle is cleared at
    // once, the dialog is ended on the window thread.
    virtual void EndFromShellThread(HWND window, INT_PTR result) = 0;
};

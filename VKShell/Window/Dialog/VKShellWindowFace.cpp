/*
 * Carries the shell thread's calls to the main window. Text and enabling go straight to Win32, the
 * skinned parts go through the VKShellControl singleton, and showing the login, starting the game
 * and ending the window are left for the window thread to carry out. The window is passed in on
 * each call.
 */
#include "VKShell/Window/Dialog/VKShellWindowFace.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"

namespace
{

const _dword _TEXT_CHARACTERS = 1024;

// Dereferences the singleton without a check, so it must be created before the first forwarding
// call and outlive the last.
VKShellControl& Controls()
{
    return *VKShellControl::GetSingleton();
}

}

// SetDlgItemTextW sends WM_SETTEXT, so a call from another thread returns only after the window
// thread has handled it; that thread must not be blocked waiting for the caller.
void VKShellWindowFace::SetControlText(HWND window, int control, Tessik::StringPtr text)
{
    ::SetDlgItemTextW(window, control, text);
}

void VKShellWindowFace::ShowControlText(HWND window, int control, Tessik::StringPtr text)
{
    // The text is set before the control is shown, so a hidden control does not appear with its
    // old text.
    HWND item = ::GetDlgItem(window, control);
    ::SetWindowTextW(item, text);
    ::ShowWindow(item, SW_SHOW);
}

Tessik::String VKShellWindowFace::GetControlText(HWND window, int control)
{
    // Longer text is cut to 1023 characters plus the terminator.
    _char shown[_TEXT_CHARACTERS];
    ::GetDlgItemTextW(window, control, shown, _TEXT_CHARACTERS);
    return Tessik::String(shown);
}

void VKShellWindowFace::EnableControl(HWND window, int control, _bool enabled)
{
    ::EnableWindow(::GetDlgItem(window, control), enabled ? TRUE : FALSE);
}

void VKShellWindowFace::UpdateLogin(HWND window)
{
    Controls().UpdateLogin(window);
}

void VKShellWindowFace::ShowManifestBar(HWND window, _bool shown)
{
    Controls().ShowManifestBar(window, shown);
}

void VKShellWindowFace::ShowGameFilesBar(HWND window, _bool shown)
{
    Controls().ShowGameFilesBar(window, shown);
}

void VKShellWindowFace::ShowBackgroundPercent(HWND window, float fraction)
{
    Controls().ShowBackgroundPercent(window, fraction);
}

void VKShellWindowFace::SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns)
{
    Controls().SetManifestBarValue(window, fraction, manifestTaskRuns);
}

void VKShellWindowFace::SetGameFilesBarValue(HWND window, float fraction)
{
    Controls().SetGameFilesBarValue(window, fraction);
}

void VKShellWindowFace::SetBackgroundPercentValue(HWND window, float fraction)
{
    Controls().SetBackgroundPercentValue(window, fraction);
}

void VKShellWindowFace::ShowBackgroundVersion(HWND window, Tessik::StringPtr version)
{
    Controls().ShowBackgroundVersion(window, version);
}

void VKShellWindowFace::ShowCurrentVersion(HWND window, Tessik::StringPtr version)
{
    Controls().ShowCurrentVersion(window, version);
}

// Posting returns at once; the action runs when the window thread reaches the message.
void VKShellWindowFace::PostShowLogin(HWND window)
{
    ::PostMessageW(window, VKShellWindow::_MESSAGE_SHOW_LOGIN, 0, 0);
}

void VKShellWindowFace::PostStartGame(HWND window)
{
    ::PostMessageW(window, VKShellWindow::_MESSAGE_START_GAME, 0, 0);
}

// Supplies the context that the window's own function needs, so the context singleton must still
// exist.
void VKShellWindowFace::EndFromShellThread(HWND window, INT_PTR result)
{
    VKShellWindow::EndFromShellThread(*VKShellContext::GetSingleton(), window, result);
}

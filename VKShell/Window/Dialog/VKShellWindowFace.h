// VKShellWindowFace: the main window's side of the face the shell thread acts
// through: plain calls on the window's controls, the skinned controls'
// progress areas and versions, and the messages to the window thread. One
// instance lives around the modal window; it holds nothing itself.
#pragma once

#include "VKShell/Face/IShellWindow.h"

class VKShellWindowFace : public IShellWindow
{
public:
    void SetControlText(HWND window, int control, Tessik::StringPtr text) override;
    void ShowControlText(HWND window, int control, Tessik::StringPtr text) override;
    Tessik::String GetControlText(HWND window, int control) override;
    void EnableControl(HWND window, int control, _bool enabled) override;
    void UpdateLogin(HWND window) override;

    void ShowManifestBar(HWND window, _bool shown) override;
    void ShowGameFilesBar(HWND window, _bool shown) override;
    void ShowBackgroundPercent(HWND window, float fraction) override;
    void SetManifestBarValue(HWND window, float fraction, _bool manifestTaskRuns) override;
    void SetGameFilesBarValue(HWND window, float fraction) override;
    void SetBackgroundPercentValue(HWND window, float fraction) override;
    void ShowBackgroundVersion(HWND window, Tessik::StringPtr version) override;
    void ShowCurrentVersion(HWND window, Tessik::StringPtr version) override;

    void PostShowLogin(HWND window) override;
    void PostStartGame(HWND window) override;
    void EndFromShellThread(HWND window, INT_PTR result) override;
};

// Test support: the launcher's main window from its template and procedure,
// run modally on a thread of its own (the window thread) while the test plays
// the player and the shell thread from outside. The engine objects that live
// around the window are the fixture's; the shell thread runs a stand-in that
// only says it started; the news page's browser is the fake one.
#pragma once

#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Dialog/VKShellWindowFace.h"
#include "VKShell/Window/Frame/VKShellFrame.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "tests/VKShell/Support/FakeBrowser.h"

#include "Source/Storage/Faces/IResourceManager.h"

#include <windows.h>

#include <string>

class ShellWindowRun
{
public:
    // A resource manager and the objects around the window; nothing shown yet.
    ShellWindowRun();
    // Closes a window that is still open and releases the engine singletons.
    ~ShellWindowRun();

    // Opens the window and waits until its initialisation has started the
    // shell thread; 1 when it did within the bound.
    bool Open();
    // Opens the window and waits until it shows on the screen; 1 when it did.
    bool OpenShown();
    // Waits until the window has ended; 1 when it did, with its result.
    bool WaitForEnd(INT_PTR& result);

    HWND Window() const { return mWindow; }
    HWND Control(int id) const { return ::GetDlgItem(mWindow, id); }
    std::wstring TextOf(int id) const;
    // The control's own visibility (the window itself shows once its modal
    // loop runs).
    bool IsShown(int id) const { return (::GetWindowLongW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool IsEnabled(int id) const { return ::IsWindowEnabled(Control(id)) != 0; }
    // The box's checked state as it keeps it (its user data, from which it is
    // drawn).
    std::string BoxState(int id) const;
    // A control's rectangle in the window's client pixels.
    RECT Placement(int id) const;

    // What the player does: a click (the command the control sends), typing
    // into a field, choosing an entry of a list.
    void Click(int id) const;
    void Type(int id, const std::wstring& text) const;
    void Choose(int list, int index) const;
    // 1 when the window holds its news timer, asked on the window thread
    // (the timer is put back as it was).
    bool HasNewsTimer() const;
    // A message of the shell thread, handled by the window thread before this
    // returns (the window handles it as it does the posted one).
    void SendFromShell(UINT message) const;

    // The paints that a control received (the window itself for id 0), counted
    // on the window thread since the last ClearPaints. PaintNow has the window
    // thread paint whatever waits to be painted before it returns.
    void PaintNow() const;
    int PaintsOf(int id) const;
    void ClearPaints() const;
    // Puts the mouse pointer on the centre of a control, or on a point of the
    // window's client area. The display may still deliver an earlier move
    // after it: PointerStays puts the pointer back where it was put when it
    // is elsewhere, 1 when it is there.
    void PointAt(int id);
    void PointAtClient(int x, int y);
    bool PointerStays() const;

    FakeBrowser mBrowser;
    VKShellContext mContext;
    VKShellWindowFace mFace;
    VKShellControl mControl;
    VKShellFrame mFrame;
    VKShellLanguage mLanguage;
    VKShellLobby mLobby;
    Tessik::IResourceManager* mResources;

private:
    static DWORD WINAPI WindowThread(void* self);
    static int ShellStandIn(_dword window, _dword unused);
    static LRESULT CALLBACK ProbeHook(int code, WPARAM wparam, LPARAM lparam);
    static LRESULT CALLBACK PaintHook(int code, WPARAM wparam, LPARAM lparam);

    void SendPointerTo(POINT screen) const;

    HWND mWindow;
    HANDLE mThread;
    // Where the pointer was put, on the screen.
    POINT mPointer;
    INT_PTR mResult;
};

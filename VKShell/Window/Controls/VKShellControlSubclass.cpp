// The controls' own window procedures: the status lines, owner-drawn, paint
// the background behind them and repaint whenever their text is set; the edits
// paint the background and their hint; the buttons and boxes, owner-drawn
// (the logos are part of the background), and the lists, whose faces are
// painted from their skin, track the mouse; the logos show the hand cursor.
// Each control gets its class's procedure back when it is destroyed.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"

using namespace VKShellWindow;

namespace
{

// The lines drawn by the window itself (their colour runs).
const int _RICH_TEXT_LINES[] = {
    _LAUNCHER_VERSION_LINE, _CURRENT_VERSION_LINE, _PROGRESS_LINE, _STATUS_LINE, _BACKGROUND_VERSION_LINE,
    _BACKGROUND_PERCENT_LINE, _ERROR_LINE, _MANIFEST_BAR, _GAME_FILES_BAR, _FOOTER_LINE,
};
const int _EDITS[] = { _FOLDER_EDIT, _ACCOUNT_EDIT, _PASSWORD_EDIT };
const int _BUTTONS[] = {
    _LOGIN_BUTTON, _MONITOR_BUTTON, _FOLDER_BUTTON, _REMEMBER_NAME_BOX, _PROGRAM_GROUP_BOX, _REMEMBER_PASSWORD_BOX,
    _SHORTCUT_BOX, _PUBLIC_PC_BOX, _PUBLISHER_LOGO, _MAKER_LOGO, _SECOND_PUBLISHER_LOGO,
};
const int _LISTS[] = { _THEME_LIST, _LANGUAGE_LIST };

void MakeOwnerDrawn(HWND control, LONG typeMask, LONG ownerDrawn)
{
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    ::SetWindowLongW(control, GWL_STYLE, (style & ~typeMask) | ownerDrawn);
}

_bool IsLogo(HWND control)
{
    const int id = ::GetDlgCtrlID(control);
    return id == _PUBLISHER_LOGO || id == _MAKER_LOGO || id == _SECOND_PUBLISHER_LOGO;
}

// The control handles the message as its class does, then is painted again
// whole.
LRESULT ForwardThenRepaint(WNDPROC old, HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    const LRESULT result = ::CallWindowProcW(old, control, message, wparam, lparam);
    ::InvalidateRect(control, _null, TRUE);
    return result;
}

}

void VKShellControl::Subclass(HWND control, WNDPROC procedure, WNDPROC& old)
{
    if (control == _null || (WNDPROC) ::GetWindowLongPtrW(control, GWLP_WNDPROC) == procedure)
        return;
    WNDPROC previous = (WNDPROC) ::SetWindowLongPtrW(control, GWLP_WNDPROC, (LONG_PTR) procedure);
    if (old == _null)
        old = previous;
}

void VKShellControl::SubclassControls(HWND window)
{
    for (int id : _RICH_TEXT_LINES)
    {
        MakeOwnerDrawn(::GetDlgItem(window, id), SS_TYPEMASK, SS_OWNERDRAW);
        Subclass(::GetDlgItem(window, id), StaticProcedure, mOldStaticProc);
    }
    for (int id : _EDITS)
        Subclass(::GetDlgItem(window, id), EditProcedure, mOldEditProc);
    for (int id : _BUTTONS)
    {
        MakeOwnerDrawn(::GetDlgItem(window, id), BS_TYPEMASK, BS_OWNERDRAW);
        Subclass(::GetDlgItem(window, id), ButtonProcedure, mOldButtonProc);
    }
    for (int id : _LISTS)
        Subclass(::GetDlgItem(window, id), ComboProcedure, mOldComboProc);
}

// The control goes: its class's procedure is put back before it handles its
// last message, and the mouse no longer hovers it.
LRESULT VKShellControl::Restore(HWND control, WNDPROC old, UINT message, WPARAM wparam, LPARAM lparam)
{
    VKShellControl* self = GetSingleton();
    if (self->mHovered == control)
        self->mHovered = _null;
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, (LONG_PTR) old);
    return ::CallWindowProcW(old, control, message, wparam, lparam);
}

// A control's background is the window's background behind it.
LRESULT VKShellControl::EraseWithBackground(HWND control, HDC dc)
{
    RECT client;
    ::GetClientRect(control, &client);
    CopyBackgroundPiece(dc, control, client);
    return TRUE;
}

LRESULT CALLBACK VKShellControl::StaticProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    VKShellControl* self = GetSingleton();
    switch (message)
    {
    case WM_ERASEBKGND:
        return self->EraseWithBackground(control, (HDC) wparam);
    case WM_SETTEXT:
        return ForwardThenRepaint(self->mOldStaticProc, control, message, wparam, lparam);
    case WM_NCDESTROY:
        return Restore(control, self->mOldStaticProc, message, wparam, lparam);
    default:
        return ::CallWindowProcW(self->mOldStaticProc, control, message, wparam, lparam);
    }
}

LRESULT CALLBACK VKShellControl::EditProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    VKShellControl* self = GetSingleton();
    switch (message)
    {
    case WM_ERASEBKGND:
        return self->EraseWithBackground(control, (HDC) wparam);
    case WM_PAINT:
    {
        const LRESULT result = ::CallWindowProcW(self->mOldEditProc, control, message, wparam, lparam);
        self->PaintHint(control);
        return result;
    }
    // Whether the hint shows may change: the whole field is painted again.
    case WM_SETTEXT:
    case WM_CHAR:
    case EM_REPLACESEL:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return ForwardThenRepaint(self->mOldEditProc, control, message, wparam, lparam);
    case WM_NCDESTROY:
        return Restore(control, self->mOldEditProc, message, wparam, lparam);
    default:
        return ::CallWindowProcW(self->mOldEditProc, control, message, wparam, lparam);
    }
}

LRESULT CALLBACK VKShellControl::ButtonProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    VKShellControl* self = GetSingleton();
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETCURSOR:
        if (!IsLogo(control))
            break;
        ::SetCursor(::LoadCursorW(_null, IDC_HAND));
        return TRUE;
    case WM_NCDESTROY:
        return Restore(control, self->mOldButtonProc, message, wparam, lparam);
    default:
        self->TrackMouse(control, message);
        break;
    }
    return ::CallWindowProcW(self->mOldButtonProc, control, message, wparam, lparam);
}

// A list's face is painted whole from its skin.
LRESULT CALLBACK VKShellControl::ComboProcedure(HWND control, UINT message, WPARAM wparam, LPARAM lparam)
{
    VKShellControl* self = GetSingleton();
    switch (message)
    {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        HDC dc = wparam != 0 ? (HDC) wparam : ::BeginPaint(control, &paint);
        self->PaintListFace(control, dc);
        if (wparam == 0)
            ::EndPaint(control, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        return Restore(control, self->mOldComboProc, message, wparam, lparam);
    default:
        self->TrackMouse(control, message);
        return ::CallWindowProcW(self->mOldComboProc, control, message, wparam, lparam);
    }
}

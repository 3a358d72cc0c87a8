/*
 * Handles the messages of the shell's dialog. HandleMessage takes commands, closing, painting and
 * the window's own messages itself and passes the rest to HandleDrawing, which hands what it does
 * not know to the frame. On _MESSAGE_START_GAME, StartGame creates and initialises the game
 * object, stores it in the context and ends the dialog. EndWindow and EndFromShellThread clear
 * context.mDialog first, so it no longer names a window that is going away.
 */
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "VKShell/Context/GameMain.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Window/Browser/VKShellBrowser.h"
#include "VKShell/Window/Browser/VKShellBrowserNews.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Frame/VKShellFrame.h"
#include "VKShell/Window/Dialog/VKShellWindowParts.h"

#include "Source/Common/Diagnostics/Trace.h"

namespace VKShellWindow
{

namespace
{

void StartGame(VKShellContext& context, HWND window)
{
    // A stored game object marks the start as done, so a repeated message cannot create a second
    // one.
    if (context.mGameMain != _null)
    {
        Tessik::Trace::Print(L"[SHELL] The game is started already\r\n");
        return;
    }
    GameMain* game = context.mGameLibrary != _null ? context.CreateGameMain() : _null;
    if (game == _null)
    {
        // The button is enabled again because LoginPressed disabled it; otherwise the user could
        // not try again.
        Tessik::Trace::PrintError(L"[SHELL] The game cannot be started: no game library or game object\r\n");
        ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), TRUE);
        return;
    }
    game->Initialize(context.mUserName, context.mFramework, &context.mLaunchSettings);
    context.mGameMain = game;
    EndWindow(context, window, 0);
}

INT_PTR Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    VKShellControl::GetSingleton()->Paint(window, dc);
    ::EndPaint(window, &paint);
    return TRUE;
}

INT_PTR MeasureItem(MEASUREITEMSTRUCT& item)
{
    if (item.CtlID != _THEME_LIST && item.CtlID != _LANGUAGE_LIST)
        return FALSE;
    item.itemWidth = VKShellControl::_LIST_ITEM_WIDTH;
    item.itemHeight = VKShellControl::_LIST_ITEM_HEIGHT;
    return TRUE;
}

// An enabled static: white text on the window's own background; a disabled
// one is coloured as an edit.
INT_PTR StaticColours(HWND window, HWND control, HDC dc)
{
    if (!::IsWindowEnabled(control))
        return (INT_PTR) VKShellControl::GetSingleton()->EditBrush(window, control, dc);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    return (INT_PTR) ::GetStockObject(NULL_BRUSH);
}

// A message that the frame handled leaves its result as the dialog's.
INT_PTR HandleFrame(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    // Handle returns 0 for a message it dealt with. A dialog procedure's own return value mostly
    // just says whether it handled the message, so the result goes into DWLP_MSGRESULT.
    if (VKShellFrame::GetSingleton()->Handle(message, wparam, lparam, result) != 0)
        return FALSE;
    ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR HandleDrawing(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    // Nothing needs erasing, since Paint covers the whole client area; erasing first would
    // flicker.
    case WM_ERASEBKGND:
        return TRUE;
    case WM_DRAWITEM:
        return VKShellControl::GetSingleton()->DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
    case WM_MEASUREITEM:
        return MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lparam));
    case WM_CTLCOLORSTATIC:
        return StaticColours(window, (HWND) lparam, (HDC) wparam);
    case WM_CTLCOLOREDIT:
        return (INT_PTR) VKShellControl::GetSingleton()->EditBrush(window, (HWND) lparam, (HDC) wparam);
    // The open lists and the owner-drawn buttons draw their whole area.
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        return (INT_PTR) ::GetStockObject(NULL_BRUSH);
    default:
        return HandleFrame(window, message, wparam, lparam);
    }
}

}

void EndWindow(VKShellContext& context, HWND window, INT_PTR result)
{
    context.mDialog = _null;
    ::EndDialog(window, result);
}

// EndDialog belongs to the window's own thread, so another thread posts the request and returns at
// once; the result travels in wparam to _MESSAGE_END_WINDOW.
void EndFromShellThread(VKShellContext& context, HWND window, INT_PTR result)
{
    context.mDialog = _null;
    ::PostMessageW(window, _MESSAGE_END_WINDOW, (WPARAM) result, 0);
}

INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        Initialise(context, window);
        // FALSE tells the system not to set the keyboard focus itself.
        return FALSE;
    case WM_COMMAND:
        HandleCommand(context, window, LOWORD(wparam), HIWORD(wparam));
        return TRUE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wparam, so they are masked off before the
        // comparison.
        if ((wparam & 0xFFF0) != SC_CLOSE)
            return FALSE;
        EndWindow(context, window, 0);
        return TRUE;
    // Takes the news browser out and leaves the dialog open; TRUE keeps the default handling,
    // which would act as Cancel, from running.
    case WM_CLOSE:
        VKShellBrowser::Unembed(::GetDlgItem(window, _NEWS_HOST));
        return TRUE;
    case WM_TIMER:
        if (wparam == _NEWS_TIMER)
            VKShellBrowserNews::ShowNewsWhenLoaded(window);
        return TRUE;
    case WM_PAINT:
        return Paint(window);
    case _MESSAGE_SHOW_LOGIN:
        VKShellControl::GetSingleton()->ShowLoginState(window);
        return TRUE;
    case _MESSAGE_START_GAME:
        StartGame(context, window);
        return TRUE;
    case _MESSAGE_END_WINDOW:
        ::EndDialog(window, (INT_PTR) wparam);
        return TRUE;
    default:
        return HandleDrawing(window, message, wparam, lparam);
    }
}

}

/*
 * Handles the launcher window's messages and starts the game from it. The window's handle is
 * stored in the context at WM_INITDIALOG and cleared on both ways out, the close command and a
 * successful start.
 */
#include "VKShellWindow.h"
#include "VKShellContext.h"
#include "GameMain.h"

#include "Common/Trace.h"

namespace VKShellWindow
{

namespace
{

void EndWindow(VKShellContext& context, HWND window, INT_PTR result)
{
    context.mDialog = _null;
    ::EndDialog(window, result);
}

void StartGame(VKShellContext& context, HWND window)
{
    if (context.mGameMain != _null)
    {
        Tessik::Trace::Print(L"[SHELL] The game is started already\r\n");
        return;
    }
    GameMain* game = context.mGameLibrary != _null ? context.CreateGameMain() : _null;
    if (game == _null)
    {
        Tessik::Trace::PrintError(L"[SHELL] The game cannot be started: no game library or game object\r\n");
        ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), TRUE);
        return;
    }
    game->Initialize(context.mUserName, context.mFramework, &context.mLaunchSettings);
    // Stored after Initialize has returned and before EndWindow clears mDialog, so whoever waits
    // for the window's end finds the game object in place.
    context.mGameMain = game;
    EndWindow(context, window, 0);
}

}

INT_PTR HandleMessage(VKShellContext& context, HWND window, UINT message, WPARAM wparam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
        context.mDialog = window;
        return TRUE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits itself: 0xF063 masked gives 0xF060, which is SC_CLOSE.
        if ((wparam & 0xFFF0) != SC_CLOSE)
            return FALSE;
        EndWindow(context, window, 0);
        return TRUE;
    case _MESSAGE_START_GAME:
        StartGame(context, window);
        return TRUE;
    default:
        return FALSE;
    }
}

}

/*
 * Turns the window's command notifications into actions. HandleCommand sorts them by kind of
 * control and notification code: edits of the account fields refresh the login controls, list
 * selections switch the theme or language, and clicks go to HandleButton, which picks the action
 * by control id. The control and lobby singletons must exist before such commands arrive. The
 * monitor command may post itself again and so pass through this path more than once.
 */
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Window/Controls/VKShellCheckBox.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Dialog/VKShellWindow.h"
#include "VKShell/Window/Dialog/VKShellWindowParts.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/IBTSession.h"
#include "Source/Network/Core/INetworkManager.h"

#include <shellapi.h>
#include <shlobj.h>

namespace VKShellWindow
{

namespace
{

// Buffer size including the terminator, so at most 1023 characters of a field are read.
const _dword _FIELD_CHARACTERS = 1024;
const _dword _BT_SESSION = 10;
// This and the two list codes below equal the Windows codes EN_CHANGE, CBN_SELCHANGE and
// CBN_CLOSEUP.
const WORD _EDIT_CHANGE = 0x300;
const WORD _LIST_SELECTION_CHANGE = 1;
const WORD _LIST_CLOSED = 8;

// The home pages behind the logo buttons.
const struct
{
    int mId;
    const _char* mAddress;
} _LOGOS[] = {
    { _PUBLISHER_LOGO, L"http://www.velkor.net/" },
    { _MAKER_LOGO, L"http://www.velkor.net/studio/" },
    { _SECOND_PUBLISHER_LOGO, L"http://www.velkor.net/partners/" },
};

// With a quit pending the button ends the window with result 0 and no login is tried. Otherwise
// the stack copy of the password is overwritten once the lobby's Login has returned;
// SecureZeroMemory is not optimised away, as a plain memset of a buffer that is not read again may
// be.
void Login(VKShellContext& context, HWND window)
{
    if (context.mQuitPending != 0)
    {
        EndWindow(context, window, 0);
        return;
    }
    _char account[_FIELD_CHARACTERS], password[_FIELD_CHARACTERS];
    ::GetDlgItemTextW(window, _ACCOUNT_EDIT, account, _FIELD_CHARACTERS);
    ::GetDlgItemTextW(window, _PASSWORD_EDIT, password, _FIELD_CHARACTERS);
    VKShellControl::GetSingleton()->LoginPressed(window);
    VKShellLobby::GetSingleton()->Login(account, password);
    ::SecureZeroMemory(password, sizeof(password));
}

void ChooseFolder(HWND window)
{
    BROWSEINFOW browse = {};
    browse.hwndOwner = window;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    // Null when the user cancels. Otherwise the returned list belongs to this function and must be
    // freed with CoTaskMemFree, whether or not it converts to a path.
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&browse);
    if (chosen == _null)
        return;
    _char path[MAX_PATH];
    if (::SHGetPathFromIDListW(chosen, path))
    {
        HWND edit = ::GetDlgItem(window, _FOLDER_EDIT);
        ::SetWindowTextW(edit, path);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SetFocus(edit);
    }
    ::CoTaskMemFree(chosen);
}

// The monitor of the peer-to-peer session. The shell thread may hold the
// network lock while it waits for this thread, so the lock is only tried:
// when it is taken, the command comes back after the messages waiting now.
void ToggleMonitor(HWND window)
{
    Tessik::INetworkManager* networkmanager = Tessik::GetNetworkManagerSingleton();
    TESSIK_ASSERT( networkmanager != _null );
    if (networkmanager == _null)
        return;
    Tessik::CriticalSection* lock = networkmanager->GetLock();
    if (!lock->TryLock())
    {
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(_MONITOR_BUTTON, BN_CLICKED), 0);
        // The lock was not taken on this path, so it must not be unlocked.
        return;
    }
    // The lock stays held both while the session is looked up and while it is used.
    Tessik::IBTSession* session = networkmanager->GetBTSession(_BT_SESSION);
    if (session != _null)
        session->ToggleMonitorWindow();
    lock->Unlock();
}

// An id outside the table opens nothing, so a click on a control that neither HandleButton nor the
// table lists has no effect.
void OpenHomePage(int id)
{
    for (const auto& logo : _LOGOS)
        if (logo.mId == id)
            ::ShellExecuteW(_null, L"open", logo.mAddress, _null, _null, SW_SHOWNORMAL);
}

// Changes the box only; unlike ToggleAccountBox, it updates no context flag.
void ToggleBox(HWND window, int id)
{
    VKShellCheckBox::SetChecked(window, id, !VKShellCheckBox::IsChecked(window, id));
}

void HandleButton(VKShellContext& context, HWND window, int id)
{
    switch (id)
    {
    case _LOGIN_BUTTON:
        Login(context, window);
        break;
    case _FOLDER_BUTTON:
        ChooseFolder(window);
        break;
    case _MONITOR_BUTTON:
        ToggleMonitor(window);
        break;
    case _REMEMBER_NAME_BOX:
    case _REMEMBER_PASSWORD_BOX:
    case _PUBLIC_PC_BOX:
        ToggleAccountBox(context, window, id);
        break;
    case _PROGRAM_GROUP_BOX:
    case _SHORTCUT_BOX:
        ToggleBox(window, id);
        break;
    default:
        OpenHomePage(id);
        break;
    }
}

void AccountFieldChanged(VKShellContext& context, HWND window, int id)
{
    if (context.mQuitPending != 0 || context.mLoading != 0)
        return;
    VKShellControl::GetSingleton()->UpdateLogin(window);
    ::RedrawWindow(::GetDlgItem(window, id), _null, _null, RDW_INVALIDATE | RDW_UPDATENOW);
}

void ListChanged(HWND window, int id)
{
    const LRESULT selected = ::SendDlgItemMessageW(window, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; cast to _dword it would
    // become a huge index.
    if (selected < 0)
        return;
    VKShellControl* control = VKShellControl::GetSingleton();
    if (id == _THEME_LIST)
        control->ApplyTheme(window, (_dword) selected);
    else
        control->SwitchLanguage(window, (_dword) selected);
}

}

void HandleCommand(VKShellContext& context, HWND window, int id, int notification)
{
    // Notification codes repeat between control classes: 1 is a selection change from a combo box
    // but BN_PAINT from a button. A code is therefore read only together with the kind of control
    // that sent it.
    const _bool isField = id == _ACCOUNT_EDIT || id == _PASSWORD_EDIT;
    const _bool isList = id == _THEME_LIST || id == _LANGUAGE_LIST;
    if (isField && notification == _EDIT_CHANGE)
        AccountFieldChanged(context, window, id);
    else if (isList && notification == _LIST_SELECTION_CHANGE)
        ListChanged(window, id);
    else if (isList && notification == _LIST_CLOSED)
        ::SetFocus(window);
    else if (!isField && !isList && notification == BN_CLICKED)
        HandleButton(context, window, id);
}

}

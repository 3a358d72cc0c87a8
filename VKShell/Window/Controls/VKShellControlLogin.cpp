/*
 * Swaps the window's progress controls for the account area and keeps the login button matched to
 * the two edits. ShowLoginState does the swap while mLoginStateShown is unset and has UpdateLogin
 * set the button's first state; LoginPressed puts up a yellow status text and disables the button
 * until something enables it again.
 */
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"

using namespace VKShellWindow;

namespace
{

const int _PROGRESS_AREA[] = { _ERROR_LINE, _MANIFEST_BAR, _GAME_FILES_BAR };
const int _LOGIN_AREA[] = {
    _ACCOUNT_EDIT, _PASSWORD_EDIT, _REMEMBER_PASSWORD_BOX, _PUBLIC_PC_BOX,
    _REMEMBER_PASSWORD_LABEL, _PUBLIC_PC_LABEL, _LOGIN_BUTTON,
};

_bool HoldsText(HWND window, int id)
{
    // The length alone counts, so a single space is text; a control that does not exist gives 0.
    return ::GetWindowTextLengthW(::GetDlgItem(window, id)) > 0;
}

}

void VKShellControl::ShowLoginState(HWND window)
{
    // A second call returns here, so it leaves the button as LoginPressed set it.
    if (mLoginStateShown)
        return;
    ::SetDlgItemTextW(window, _LOGIN_BUTTON, VKShellLanguage::GetSingleton()->GetShellUIText(L"SHELLUI_LOGIN"));
    for (int id : _PROGRESS_AREA)
        ::ShowWindow(::GetDlgItem(window, id), SW_HIDE);
    for (int id : _LOGIN_AREA)
        ::ShowWindow(::GetDlgItem(window, id), SW_SHOW);
    // The bars are painted with the window from these flags: they go with
    // their captions, or they stay over the account area.
    mManifestBarShown = _false;
    mGameFilesBarShown = _false;
    UpdateLogin(window);
    mLoginStateShown = _true;
    const RECT area = { 325, 133, 614, 369 };
    ::InvalidateRect(window, &area, TRUE);
}

void VKShellControl::LoginPressed(HWND window)
{
    HWND status = ::GetDlgItem(window, _STATUS_LINE);
    ::SetWindowTextW(status, L"<font color=00FFFF>Login ...</font>");
    ::ShowWindow(status, SW_SHOW);
    ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), FALSE);
}

void VKShellControl::UpdateLogin(HWND window)
{
    const _bool ready = HoldsText(window, _ACCOUNT_EDIT) && HoldsText(window, _PASSWORD_EDIT);
    ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), ready ? TRUE : FALSE);
}

/*
 * Brings the main window's controls into their starting state. A table gives each listed control
 * its rectangle and its first visibility; SetUpControls walks it, then installs the controls' own
 * window procedures, widens the open lists, hides or disables a few more controls and writes the
 * first texts. Those texts come from the string tables loaded at that moment, so the language must
 * be loaded beforehand.
 */
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"

using namespace VKShellWindow;

namespace
{

// Rectangles may overlap: the error line and the manifest bar both start at (326, 163), and the
// folder and account edits share most of their area, so mShown has to leave only one of such a
// pair visible.
struct Placement
{
    int mId;
    // In client pixels of the window. The theme list's height comes to 20 + 4 * 20 = 100, the
    // language list's to 20 + 9 * 20 = 200.
    int mX, mY, mWidth, mHeight;
    _bool mShown;
};

// Pixel rectangles of the controls; the lists' height includes their open list.
const Placement _PLACEMENTS[] = {
    { _LAUNCHER_VERSION_LINE, 200, 2, 416, 20, _true },
    { _CURRENT_VERSION_LINE, 390, 142, 204, 20, _true },
    { _PROGRESS_LINE, 365, 123, 240, 21, _true },
    { _STATUS_LINE, 336, 224, 205, 17, _false },
    { _BACKGROUND_VERSION_LINE, 542, 290, 70, 17, _false },
    { _BACKGROUND_PERCENT_LINE, 542, 315, 70, 17, _false },
    { _ERROR_LINE, 326, 163, 289, 20, _true },
    { _MANIFEST_BAR, 326, 163, 258, 20, _false },
    { _GAME_FILES_BAR, 326, 186, 258, 20, _false },
    { _INSTALLER_CHECK_LINE, 340, 156, 257, 200, _false },
    { _FOLDER_EDIT, 342, 166, 193, 20, _false },
    { _ACCOUNT_EDIT, 342, 172, 193, 20, _false },
    { _PASSWORD_EDIT, 342, 203, 193, 20, _false },
    { _LOGIN_BUTTON, 549, 170, 55, 55, _false },
    { _MONITOR_BUTTON, 345, 137, 15, 13, _false },
    { _REMEMBER_NAME_BOX, 340, 229, 19, 17, _false },
    { _REMEMBER_PASSWORD_BOX, 340, 249, 19, 17, _false },
    { _PUBLIC_PC_BOX, 340, 269, 19, 17, _false },
    { _PROGRAM_GROUP_BOX, 340, 200, 19, 17, _false },
    { _SHORTCUT_BOX, 340, 220, 19, 17, _false },
    { _REMEMBER_NAME_LABEL, 360, 229, 180, 17, _false },
    { _REMEMBER_PASSWORD_LABEL, 360, 249, 180, 17, _false },
    { _PUBLIC_PC_LABEL, 360, 269, 180, 17, _false },
    { _PROGRAM_GROUP_LABEL, 360, 200, 180, 17, _false },
    { _SHORTCUT_LABEL, 360, 220, 180, 17, _false },
    { _THEME_LIST, 340, 335, 122, 20 + 4 * VKShellControl::_LIST_ITEM_HEIGHT, _true },
    { _LANGUAGE_LIST, 478, 335, 122, 20 + 9 * VKShellControl::_LIST_ITEM_HEIGHT, _true },
    { _FOOTER_LINE, 340, 358, 263, 20, _false },
    { _PUBLISHER_LOGO, 313, 390, 130, 77, _true },
    { _MAKER_LOGO, 468, 390, 140, 77, _true },
};

// Labels and their ShellUI keys.
const struct
{
    int mId;
    const _char* mKey;
} _LABELS[] = {
    { _REMEMBER_NAME_LABEL, L"SHELLUI_SAVEUSERNAME" },
    { _REMEMBER_PASSWORD_LABEL, L"SHELLUI_SAVEPASSWORD" },
    { _PUBLIC_PC_LABEL, L"SHELLUI_PUBLICPC" },
    { _PROGRAM_GROUP_LABEL, L"SHELLUI_ADDTOGROUP" },
    { _SHORTCUT_LABEL, L"SHELLUI_ADDSHORTCUT" },
};

// MoveWindow gets FALSE and so repaints nothing itself; whether the control is visible is settled
// by the ShowWindow after it.
void Place(HWND window, const Placement& placement)
{
    HWND control = ::GetDlgItem(window, placement.mId);
    ::MoveWindow(control, placement.mX, placement.mY, placement.mWidth, placement.mHeight, FALSE);
    ::ShowWindow(control, placement.mShown ? SW_SHOW : SW_HIDE);
}

// The open lists are as wide as their items, so that each item's picture
// shows whole.
void WidenOpenList(HWND window, int id)
{
    ::SendDlgItemMessageW(window, id, CB_SETDROPPEDWIDTH, VKShellControl::_LIST_ITEM_WIDTH, 0);
}

// SwitchLanguage itself rewrites only the footer line, so it leaves these texts in the language
// they were set in.
void SetFirstTexts(HWND window)
{
    VKShellLanguage* language = VKShellLanguage::GetSingleton();
    for (const auto& label : _LABELS)
        ::SetDlgItemTextW(window, label.mId, language->GetShellUIText(label.mKey));
    Tessik::String text;
    text.Format(L"%s <font color=00FFFF>%s</font>", language->GetShellUIText(L"SHELLUI_LAUNCHER_NOWVERSION").Text(),
                L"V1.000");
    ::SetDlgItemTextW(window, _LAUNCHER_VERSION_LINE, text);
    // The error line doubles as the first progress message: it is visible from the start, while
    // the manifest bar in the same place is hidden.
    text.Format(L"%s ...", language->GetShellUIText(L"SHELLUI_CHECKING").Text());
    ::SetDlgItemTextW(window, _ERROR_LINE, text);
}

}

void VKShellControl::SetUpControls(HWND window)
{
    for (const Placement& placement : _PLACEMENTS)
        Place(window, placement);
    SubclassControls(window);
    WidenOpenList(window, _THEME_LIST);
    WidenOpenList(window, _LANGUAGE_LIST);
    ::ShowWindow(::GetDlgItem(window, _SECOND_PUBLISHER_LOGO), SW_HIDE);
    ::ShowWindow(::GetDlgItem(window, _FOLDER_BUTTON), SW_HIDE);
    ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), FALSE);
    ::EnableWindow(::GetDlgItem(window, _REMEMBER_NAME_BOX), FALSE);
    SetFirstTexts(window);
}

/*
 * Puts the update procedure's texts on the window's controls. A language key is looked up, set
 * between fixed words and colour tags where the line needs them, and sent to a control by its id.
 * The functions that take a window do nothing when it is null, except the local helper, which
 * relies on its callers' check.
 */
#include "VKShell/Update/VKShellUpdateStatus.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Language/VKShellLanguage.h"
#include "VKShell/Window/Face/VKShellWindowIds.h"

using namespace VKShellWindow;

namespace VKShellUpdate
{

namespace
{

const _dword _LINE_CHARACTERS = 1024;

// The text goes in before the control is shown, so a hidden line does not appear with its old
// words.
void SetShownText(HWND window, int id, Tessik::StringPtr text)
{
    HWND control = ::GetDlgItem(window, id);
    ::SetWindowTextW(control, text);
    ::ShowWindow(control, SW_SHOW);
}

}

Tessik::StringPtr ShellText(Tessik::StringPtr key)
{
    return VKShellLanguage::GetSingleton()->GetShellUIText(key);
}

void ShowErrorLine(HWND window, Tessik::StringPtr key, _bool coloured)
{
    if (window == _null)
        return;
    Tessik::String text(ShellText(key).Text());
    // The digits are in the order blue, green, red, so 0000FF is red.
    if (coloured)
        text.Format(L"<font color=0000FF>%s</font>", ShellText(key).Text());
    SetShownText(window, _ERROR_LINE, text);
}

void ShowErrorText(HWND window, Tessik::StringPtr text)
{
    if (window != _null)
        SetShownText(window, _ERROR_LINE, text);
}

// The wait text uses the error line's control: it replaces an error shown there, and a later error
// replaces it.
void ShowWaitLine(HWND window, Tessik::StringPtr key)
{
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"%s ...", ShellText(key).Text());
    ShowErrorText(window, text);
}

void ShowBarCaption(HWND window, int bar, Tessik::StringPtr version, Tessik::StringPtr key)
{
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"<font color=00FFFF>%s %s</font> %s ...", ShellText(L"SHELLUI_VERSION").Text(), version.Text(),
                ShellText(key).Text());
    SetShownText(window, bar, text);
}

// Only the text changes here; unlike the error line, the control is not made visible.
void ShowLoadingLine(HWND window)
{
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"<font color=00FF00>%s</font>", ShellText(L"SHELLUI_LOADING").Text());
    ::SetDlgItemTextW(window, _PROGRESS_LINE, text);
}

void SetTextWhenChanged(HWND window, int id, Tessik::StringPtr text)
{
    if (window == _null)
        return;
    // A text of more than 1023 characters comes back cut, so it compares as different and is set
    // again on each call.
    _char shown[_LINE_CHARACTERS];
    ::GetDlgItemTextW(window, id, shown, _LINE_CHARACTERS);
    if (!Tessik::StringQuery::Equals(shown, text))
        ::SetDlgItemTextW(window, id, text);
}

void DisableLogin(HWND window)
{
    if (window != _null)
        ::EnableWindow(::GetDlgItem(window, _LOGIN_BUTTON), FALSE);
}

void EnableLoginWhenFilled(HWND window)
{
    // Whether the button may be enabled is decided by the control object, not here.
    if (window != _null)
        VKShellControl::GetSingleton()->UpdateLogin(window);
}

}

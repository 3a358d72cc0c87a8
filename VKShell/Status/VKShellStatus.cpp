/*
 * Looks up texts by key, wraps them in markup or dots and hands them to the window's face. Lines
 * that must also become visible go through ShowControlText, while SetControlText is used where
 * only the text changes. The null-window test stands in each public function that takes a window,
 * before the face is reached.
 */
#include "VKShell/Status/VKShellStatus.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Language/VKShellLanguage.h"

using namespace VKShellWindow;

namespace VKShellStatus
{

namespace
{

// The singleton is used without a test, so the face must exist before any line is shown.
IShellWindow& Face()
{
    return *IShellWindow::GetSingleton();
}

void SetShownText(HWND window, int id, Tessik::StringPtr text)
{
    Face().ShowControlText(window, id, text);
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
    // The plain text is the default; a coloured line replaces it with the marked-up form.
    Tessik::String text(ShellText(key).Text());
    if (coloured)
        text.Format(L"<font color=0000FF>%s</font>", ShellText(key).Text());
    SetShownText(window, _ERROR_LINE, text);
}

void ShowErrorText(HWND window, Tessik::StringPtr text)
{
    // The text is passed on as it stands, so markup is up to the caller.
    if (window != _null)
        SetShownText(window, _ERROR_LINE, text);
}

void ShowWaitLine(HWND window, Tessik::StringPtr key)
{
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"%s ...", ShellText(key).Text());
    // Waiting and error messages share one control, so each replaces the other.
    ShowErrorText(window, text);
}

void ShowBarCaption(HWND window, int bar, Tessik::StringPtr version, Tessik::StringPtr key)
{
    if (window == _null)
        return;
    Tessik::String text;
    // Only the word for version and its number are coloured. Both looked-up texts go into one
    // Format call, so the first must still be valid after the second lookup.
    text.Format(L"<font color=00FFFF>%s %s</font> %s ...", ShellText(L"SHELLUI_VERSION").Text(), version.Text(),
                ShellText(key).Text());
    SetShownText(window, bar, text);
}

void ShowLoadingLine(HWND window)
{
    if (window == _null)
        return;
    Tessik::String text;
    text.Format(L"<font color=00FF00>%s</font>", ShellText(L"SHELLUI_LOADING").Text());
    Face().SetControlText(window, _PROGRESS_LINE, text);
}

void SetTextWhenChanged(HWND window, int id, Tessik::StringPtr text)
{
    if (window == _null)
        return;
    // Reading the control first lets a caller repeat this on every pass without setting the same
    // text again.
    if (!Tessik::StringQuery::Equals(Face().GetControlText(window, id), text))
        Face().SetControlText(window, id, text);
}

void DisableLogin(HWND window)
{
    if (window != _null)
        Face().EnableControl(window, _LOGIN_BUTTON, _false);
}

void EnableLoginWhenFilled(HWND window)
{
    // The face decides from the account fields, so LOGIN may well stay disabled after this call.
    if (window != _null)
        Face().UpdateLogin(window);
}

}

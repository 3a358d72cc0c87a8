// The grey hint of an empty account or folder field that does not hold the
// focus, drawn where its text would start.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"

using namespace VKShellWindow;

namespace
{

// The three bytes are equal, so the blue-green-red order of a COLORREF makes no difference here.
const COLORREF _HINT_COLOUR = 0x999999;

const _char* HintKeyOf(int id)
{
    switch (id)
    {
    case _FOLDER_EDIT:
        return L"SHELLUI_INSTPATH";
    case _ACCOUNT_EDIT:
        return L"SHELLUI_USERNAME";
    case _PASSWORD_EDIT:
        return L"SHELLUI_PASSWORD";
    default:
        return _null;
    }
}

}

// Draws straight onto the edit through its own DC, outside BeginPaint, so it has to run after the
// edit's painting or that would cover the hint.
void VKShellControl::PaintHint(HWND edit)
{
    const _char* key = HintKeyOf(::GetDlgCtrlID(edit));
    if (key == _null || ::GetWindowTextLengthW(edit) > 0 || ::GetFocus() == edit)
        return;
    const Tessik::String hint(VKShellLanguage::GetSingleton()->GetShellUIText(key));
    RECT place;
    ::SendMessageW(edit, EM_GETRECT, 0, (LPARAM) &place);
    HDC dc = ::GetDC(edit);
    // A DC from GetDC starts with the system font, so the edit's own is selected to match typed
    // text.
    HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ) ::SendMessageW(edit, WM_GETFONT, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, _HINT_COLOUR);
    ::DrawTextW(dc, hint, hint.Length(), &place, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SelectObject(dc, old);
    ::ReleaseDC(edit, dc);
}

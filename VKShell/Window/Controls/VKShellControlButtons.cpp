// The owner-drawn buttons: the background behind the control; for the
// skinned buttons and check boxes the picture of their state blended over it,
// and for the push buttons with text their caption in the middle. The logos
// are part of the background.
#include "VKShell/Window/Controls/VKShellCheckBox.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"

namespace
{

const COLORREF _CAPTION = RGB(255, 255, 255);
const COLORREF _DISABLED_CAPTION = RGB(0x99, 0x99, 0x99);

void DrawCaption(const DRAWITEMSTRUCT& item, _bool disabled)
{
    _char caption[256];
    const int length = ::GetWindowTextW(item.hwndItem, caption, 256);
    if (length <= 0)
        return;
    HGDIOBJ old = ::SelectObject(item.hDC, (HGDIOBJ) ::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    RECT place = item.rcItem;
    ::SetBkMode(item.hDC, TRANSPARENT);
    ::SetTextColor(item.hDC, disabled ? _DISABLED_CAPTION : _CAPTION);
    ::DrawTextW(item.hDC, caption, length, &place, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(item.hDC, old);
}

}

_bool VKShellControl::DrawSkinnedButton(const DRAWITEMSTRUCT& item)
{
    CopyBackgroundPiece(item.hDC, item.hwndItem, item.rcItem);
    const VKShellSkin::ButtonSkin* skin = VKShellSkin::ButtonSkinOf((int) item.CtlID);
    if (skin == _null)
        return _true;
    const _bool checked = VKShellCheckBox::IsChecked(::GetParent(item.hwndItem), (int) item.CtlID);
    const VKShellSkinLook look = LookOf(item.hwndItem);
    BlendPicture(item.hDC, VKShellSkin::ChoosePicture(checked ? skin->mChecked : skin->mUnchecked, look),
                 item.rcItem.left, item.rcItem.top);
    if (skin->mCaption)
        DrawCaption(item, look.mDisabled);
    return _true;
}

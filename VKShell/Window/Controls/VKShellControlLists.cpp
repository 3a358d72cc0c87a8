// The theme and language lists: the closed list's face with the chosen
// entry, and the items of the open list, each on the picture of its place
// with the light over the selected one.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"

using namespace VKShellWindow;

namespace
{

// The name of an item: white, from x on, vertically centred in place.
void DrawName(HDC dc, HWND list, const Tessik::String& name, RECT place, int x)
{
    place.left += x;
    HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ) ::SendMessageW(list, WM_GETFONT, 0, 0));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, name, name.Length(), &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

}

// The name of a list's item, or null beyond its end.
const Tessik::String* VKShellControl::ListItemName(_dword list, _dword index) const
{
    if (list == _LANGUAGE_LIST)
        return index < mLanguageArray.Number() ? &mLanguageArray[index].mObject1 : _null;
    return index < mThemeArray.Number() ? &mThemeArray[index] : _null;
}

void VKShellControl::PaintListFace(HWND list, HDC dc)
{
    RECT face;
    ::GetClientRect(list, &face);
    CopyBackgroundPiece(dc, list, face);
    VKShellSkinLook look = LookOf(list);
    look.mDisabled = _false;
    BlendPicture(dc, VKShellSkin::ChoosePicture(VKShellSkin::_LIST_FACE, look), 0, 0);
    const LRESULT selected = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    const Tessik::String* name = selected >= 0 ? ListItemName(::GetDlgCtrlID(list), (_dword) selected) : _null;
    if (name != _null)
        DrawName(dc, list, *name, face, 3);
}

void VKShellControl::DrawListItem(const DRAWITEMSTRUCT& item)
{
    if ((item.itemState & ODS_COMBOBOXEDIT) != 0)
    {
        PaintListFace(item.hwndItem, item.hDC);
        return;
    }
    const Tessik::String* name = ListItemName(item.CtlID, item.itemID);
    if (name == _null)
        return;
    const int count = (int) ::SendMessageW(item.hwndItem, CB_GETCOUNT, 0, 0);
    BlendPicture(item.hDC, VKShellSkin::ListItemPicture((int) item.itemID, count), item.rcItem.left, item.rcItem.top);
    if ((item.itemState & ODS_SELECTED) != 0)
        BlendPicture(item.hDC, VKShellSkin::_LIST_HIGHLIGHT, item.rcItem.left + 1, item.rcItem.top + 1);
    RECT place = item.rcItem;
    place.bottom = place.top + _LIST_ITEM_HEIGHT;
    DrawName(item.hDC, item.hwndItem, *name, place, 9);
}

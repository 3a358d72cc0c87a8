// The edits' background: a pattern brush of the window's background piece
// behind each edit (for the theme and language lists the piece with the
// list's face over it), made once per control and kept until the theme
// changes.
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Controls/VKShellSkinLook.h"

namespace
{

_bool IsList(HWND control)
{
    const int id = ::GetDlgCtrlID(control);
    return id == VKShellWindow::_THEME_LIST || id == VKShellWindow::_LANGUAGE_LIST;
}

}

HBRUSH VKShellControl::EditBrush(HWND window, HWND edit, HDC dc)
{
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    for (_dword i = 0; i < mEditBrushes.Number(); i++)
    {
        if (mEditBrushes[i].mEdit == edit)
            return mEditBrushes[i].mBrush;
    }
    EditBrushRecord record = { edit, MakeBackgroundPiece(window, edit), _null };
    record.mBrush = record.mPiece != _null ? ::CreatePatternBrush(record.mPiece) : _null;
    if (record.mBrush == _null)
    {
        if (record.mPiece != _null)
            ::DeleteObject(record.mPiece);
        return (HBRUSH) ::GetStockObject(NULL_BRUSH);
    }
    mEditBrushes.Append(record);
    return record.mBrush;
}

// A picture of the window's background where control lies, as the window
// paints it, with a list's face over it for the two lists.
HBITMAP VKShellControl::MakeBackgroundPiece(HWND window, HWND control)
{
    RECT place;
    ::GetClientRect(control, &place);
    ::MapWindowPoints(control, window, (POINT*) &place, 2);
    const int width = place.right - place.left, height = place.bottom - place.top;
    if (width <= 0 || height <= 0)
        return _null;
    HDC screen = ::GetDC(window);
    HDC surface = ::CreateCompatibleDC(screen);
    HBITMAP piece = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(surface, piece);
    ::SetViewportOrgEx(surface, -place.left, -place.top, _null);
    Paint(window, surface);
    if (IsList(control))
        BlendPicture(surface, VKShellSkin::_LIST_FACE, place.left, place.top);
    ::SelectObject(surface, old);
    ::DeleteDC(surface);
    ::ReleaseDC(window, screen);
    return piece;
}

void VKShellControl::DiscardEditBrushes()
{
    for (_dword i = 0; i < mEditBrushes.Number(); i++)
    {
        ::DeleteObject(mEditBrushes[i].mBrush);
        ::DeleteObject(mEditBrushes[i].mPiece);
    }
    mEditBrushes.RemoveAll();
}

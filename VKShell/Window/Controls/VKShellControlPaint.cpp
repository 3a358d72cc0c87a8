/*
 * Draws the window and dispatches its owner-drawn controls. Paint builds the whole picture on the
 * work surface, while DrawItem sends statics to DrawRichTextLine, combo boxes to DrawListItem and
 * buttons to DrawSkinnedButton. A static's text is laid over the matching piece of the window's
 * background, so the two join without a seam.
 */
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Window/Controls/VKShellControl.h"
#include "VKShell/Window/Controls/VKShellControlMarkup.h"

using namespace VKShellWindow;

namespace
{

// The background of each theme.
const COLORREF _THEME_COLOURS[VKShellControl::_THEME_NUMBER] = {
    RGB(26, 34, 46), RGB(22, 44, 32), RGB(54, 30, 24),
};

_dword AlignmentOf(int id)
{
    switch (id)
    {
    case _PROGRESS_LINE:
    case _STATUS_LINE:
    case _BACKGROUND_VERSION_LINE:
    case _BACKGROUND_PERCENT_LINE:
    case _FOOTER_LINE:
    case _ERROR_LINE:
        return VKShellControlMarkup::_ALIGN_CENTRE;
    case _LAUNCHER_VERSION_LINE:
    case _CURRENT_VERSION_LINE:
        return VKShellControlMarkup::_ALIGN_RIGHT;
    // The captions of the manifest and game-files bars have no case and so stand at the left.
    default:
        return VKShellControlMarkup::_ALIGN_LEFT;
    }
}

void Fill(HDC dc, const RECT& rectangle, COLORREF colour)
{
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rectangle, brush);
    ::DeleteObject(brush);
}


}

COLORREF VKShellControl::BackgroundColour() const
{
    // A theme number outside the table takes the first colour instead of reading past its end.
    return _THEME_COLOURS[mTheme >= 0 && mTheme < _THEME_NUMBER ? mTheme : 0];
}

// The background, the bars and the background percentage are composed on the
// work surface, which is then copied to dc.
void VKShellControl::Paint(HWND window, HDC dc)
{
    RECT client;
    ::GetClientRect(window, &client);
    HDC background = ComposedBackground(window);
    if (background == _null)
    {
        // Without a composed background the window gets a flat fill, and neither bars nor
        // percentage are drawn.
        Fill(dc, client, BackgroundColour());
        return;
    }
    HDC work = mWorkSurface.Dc();
    ::BitBlt(work, 0, 0, client.right, client.bottom, background, 0, 0, SRCCOPY);
    // These go on after the background copy, which overwrites the whole surface; the single copy
    // to dc that follows shows the finished picture without flicker.
    PaintBars(work);
    PaintBackgroundPercent(work);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, work, 0, 0, SRCCOPY);
}

// A status line: its piece of the background and its runs on the spare
// surface, then copied to the line.
void VKShellControl::DrawRichTextLine(const DRAWITEMSTRUCT& item)
{
    const RECT& place = item.rcItem;
    // If the surfaces cannot be made, the line is drawn straight into the control's own context
    // and the copy at the end is skipped.
    HDC spare = MakeSurfaces(::GetParent(item.hwndItem)) ? mSpareSurface.Dc() : item.hDC;
    CopyBackgroundPiece(spare, item.hwndItem, place);
    _char text[1024];
    ::GetWindowTextW(item.hwndItem, text, 1024);
    HGDIOBJ old = ::SelectObject(spare, (HGDIOBJ) ::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    VKShellControlMarkup::DrawLine(spare, place, text, AlignmentOf((int) item.CtlID));
    ::SelectObject(spare, old);
    if (spare != item.hDC)
        ::BitBlt(item.hDC, place.left, place.top, place.right - place.left, place.bottom - place.top, spare, place.left,
                 place.top, SRCCOPY);
}

_bool VKShellControl::DrawItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType == ODT_STATIC)
    {
        DrawRichTextLine(item);
        return _true;
    }
    if (item.CtlType == ODT_COMBOBOX)
    {
        DrawListItem(item);
        return _true;
    }
    if (item.CtlType == ODT_BUTTON)
        return DrawSkinnedButton(item);
    return _false;
}

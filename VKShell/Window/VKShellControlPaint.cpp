/*
 * Paints the launcher window's background and its owner-drawn controls. Paint lays down the
 * composed background, or the theme's plain colour without one, and then the bars and the
 * percentage. DrawItem picks the drawing by control type, with text lines aligned by their control
 * id.
 */
#include "VKShell/Window/VKShellControl.h"
#include "VKShell/Window/VKShellControlMarkup.h"
#include "VKShell/Window/VKShellWindow.h"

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

void DrawRichTextLine(const DRAWITEMSTRUCT& item)
{
    // Holds up to 1023 characters and the terminator; longer text is cut there.
    _char text[1024];
    ::GetWindowTextW(item.hwndItem, text, 1024);
    HGDIOBJ old = ::SelectObject(item.hDC, (HGDIOBJ) ::SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    VKShellControlMarkup::DrawLine(item.hDC, item.rcItem, text, AlignmentOf((int) item.CtlID));
    ::SelectObject(item.hDC, old);
}

}

COLORREF VKShellControl::BackgroundColour() const
{
    // A theme number outside the table falls back to the first colour, so mTheme never indexes
    // past it.
    return _THEME_COLOURS[mTheme >= 0 && mTheme < _THEME_NUMBER ? mTheme : 0];
}

void VKShellControl::Paint(HWND window, HDC dc)
{
    RECT client;
    ::GetClientRect(window, &client);
    // The background covers the whole client area, so it has to come before the bars and the
    // percentage.
    HDC background = ComposedBackground(window);
    if (background != _null)
        ::BitBlt(dc, 0, 0, client.right, client.bottom, background, 0, 0, SRCCOPY);
    else
        Fill(dc, client, BackgroundColour());
    PaintBars(dc);
    PaintBackgroundPercent(dc);
}

_bool VKShellControl::DrawItem(const DRAWITEMSTRUCT& item)
{
    if (item.CtlType == ODT_STATIC)
    {
        // The background piece goes first, as it would cover text already drawn.
        CopyBackgroundPiece(item.hDC, item.hwndItem, item.rcItem);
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
    // Tells the caller that nothing was drawn for this control type.
    return _false;
}

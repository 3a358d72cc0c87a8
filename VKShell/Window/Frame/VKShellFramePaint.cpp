/*
 * Draws the frame over the window's non-client area from the pictures in mSurfaces. Paint does the
 * borders unless only the caption is wanted, then composes the caption in a memory bitmap, layer
 * by layer: background, buttons, title. The button states and the light flag set by the mouse
 * handling choose the pictures.
 */
#include "VKShell/Window/Frame/VKShellFrame.h"

#include "Source/Common/Diagnostics/Trace.h"

void VKShellFrame::Paint(_bool captionOnly)
{
    if (mWindow == _null)
        return;
    RECT frame;
    ::GetWindowRect(mWindow, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // This DC covers the whole window with its origin at the window's top left corner, so the
    // painting below uses sizes, not screen positions.
    HDC dc = ::GetWindowDC(mWindow);
    if (!captionOnly)
        PaintBorders(dc, width, height);
    PaintCaption(dc, width);
    ::ReleaseDC(mWindow, dc);
}

// The bottom border and the two side borders below the caption, stretched from
// the one-pixel border picture.
void VKShellFrame::PaintBorders(HDC dc, int width, int height)
{
    HDC border = mSurfaces[_PICTURE_BORDER];
    // The sides run down to the window's bottom edge and overlap the bottom border in the corners.
    const int side = height - _CAPTION_HEIGHT;
    ::StretchBlt(dc, 0, height - _BORDER_WIDTH, width, _BORDER_WIDTH, border, 0, 0, 1, 1, SRCCOPY);
    ::StretchBlt(dc, 0, _CAPTION_HEIGHT, _BORDER_WIDTH, side, border, 0, 0, 1, 1, SRCCOPY);
    ::StretchBlt(dc, width - _BORDER_WIDTH, _CAPTION_HEIGHT, _BORDER_WIDTH, side, border, 0, 0, 1, 1, SRCCOPY);
}

// The caption is drawn off screen first, so that it never flickers.
void VKShellFrame::PaintCaption(HDC dc, int width)
{
    HDC caption = ::CreateCompatibleDC(dc);
    // Made from dc, not from caption: a new memory DC holds a monochrome bitmap, and a bitmap
    // compatible with it would lose the colours.
    HBITMAP picture = ::CreateCompatibleBitmap(dc, width, _CAPTION_HEIGHT);
    HGDIOBJ old = ::SelectObject(caption, picture);
    // The distance from the plain to the lit pictures. It is added to left, middle and right
    // alike, so both sets must list these in the same order.
    const int set = mCaptionLit ? _PICTURE_LIT_CAPTION_LEFT - _PICTURE_CAPTION_LEFT : 0;
    ::StretchBlt(caption, _CAP_WIDTH, 0, width - 2 * _CAP_WIDTH, _CAPTION_HEIGHT,
                 mSurfaces[_PICTURE_CAPTION_MIDDLE + set], 0, 0, 1, _CAPTION_HEIGHT, SRCCOPY);
    ::BitBlt(caption, 0, 0, _CAP_WIDTH, _CAPTION_HEIGHT, mSurfaces[_PICTURE_CAPTION_LEFT + set], 0, 0, SRCCOPY);
    ::BitBlt(caption, width - _CAP_WIDTH, 0, _CAP_WIDTH, _CAPTION_HEIGHT, mSurfaces[_PICTURE_CAPTION_RIGHT + set], 0, 0,
             SRCCOPY);
    const int lit = mCaptionLit ? 1 : 0;
    PaintButton(caption, _PICTURE_MINIMISE + lit, mMinBtnState, width - mFrameWidth - 44);
    PaintButton(caption, _PICTURE_CLOSE + lit, mCloseBtnState, width - mFrameWidth - 21);
    PaintTitle(caption, width);
    ::BitBlt(dc, 0, 0, width, _CAPTION_HEIGHT, caption, 0, 0, SRCCOPY);
    ::SelectObject(caption, old);
    ::DeleteObject(picture);
    ::DeleteDC(caption);
}

// The tile of state from the button's strip of tiles stacked one per state.
void VKShellFrame::PaintButton(HDC dc, int picture, int state, int x)
{
    TESSIK_ASSERT(state < _BS_MAX);
    // Where the assertion does not stop it, a state outside the strip shows the normal tile
    // instead of reading beyond the picture.
    const int row = state >= 0 && state < _BS_MAX ? state : _BS_NORMAL;
    ::BitBlt(dc, x, 4, _BUTTON_SIZE, _BUTTON_SIZE, mSurfaces[picture], 0, row * _BUTTON_SIZE, SRCCOPY);
}

void VKShellFrame::PaintTitle(HDC dc, int width)
{
    _char title[_TITLE_LENGTH];
    const int length = ::GetWindowTextW(mWindow, title, _TITLE_LENGTH);
    RECT place = { 30, 0, width, _CAPTION_HEIGHT - 1 };
    HGDIOBJ old = ::SelectObject(dc, mFont.Handle() != _null ? (HGDIOBJ) mFont.Handle() : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetTextColor(dc, _TITLE_COLOUR);
    ::SetBkMode(dc, TRANSPARENT);
    ::DrawTextW(dc, title, length, &place, DT_SINGLELINE | DT_BOTTOM | DT_LEFT | DT_NOPREFIX);
    ::SelectObject(dc, old);
}

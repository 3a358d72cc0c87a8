/*
 * Gives the main window its own frame: SetUp resizes it, loads the pictures and caption font, and
 * cuts the top corners out of its region. The corner shapes come from mask bitmaps, which are
 * turned into regions row by row. The size must be settled before the corners are cut, since the
 * right mask is placed from the window's width. The handles loaded here stay with the object until
 * Release, which must run before another SetUp because the pictures and masks are loaded over the
 * old handles.
 */
#include "VKShell/Window/Frame/VKShellFrame.h"

#include "Source/Common/Diagnostics/Trace.h"

#include <string.h>

namespace
{

// The picture resources in the order of the frame's picture indices.
const int _PICTURE_RESOURCES[VKShellFrame::_PICTURE_NUMBER] = {
    121, 122, 124, 125, 126, 128, 129, 130, 131, 132, 133,
};
// The face of the font embedded as the caption font.
const _char* const _CAPTION_FACE = L"DejaVu Sans";

// The region of the pixels of row whose blue byte is 0, at y, shifted by left.
void AddMaskedRow(HRGN region, const _byte* row, int width, int y, int left)
{
    // Each unbroken run of zero bytes becomes one rectangle, whose right and bottom edges are
    // exclusive. With blue bytes 0, 0, 255, 0 and left = 10, the runs cover x from 10 up to 12 and
    // from 13 up to 14.
    for (int x = 0; x < width;)
    {
        if (row[x * 3] != 0)
        {
            x++;
            continue;
        }
        const int start = x;
        while (x < width && row[x * 3] == 0)
            x++;
        HRGN run = ::CreateRectRgn(left + start, y, left + x, y + 1);
        ::CombineRgn(region, region, run, RGN_OR);
        ::DeleteObject(run);
    }
}

}

// The handles start as null, so Release can run even when SetUp never did.
VKShellFrame::VKShellFrame()
    : mMinBtnState(_BS_NORMAL), mCloseBtnState(_BS_NORMAL), mMinBtnPressed(_false), mCloseBtnPressed(_false),
      mCaptionLit(_false), mWindow(_null), mCaptionHeight(::GetSystemMetrics(SM_CYCAPTION)),
      mFrameWidth(::GetSystemMetrics(SM_CXFRAME)), mFrameHeight(::GetSystemMetrics(SM_CYFRAME)),
      mLeftCorner(_null), mRightCorner(_null), mSideAdjust(0), mTopAdjust(0)
{
    ::memset(mPictures, 0, sizeof(mPictures));
    ::memset(mSurfaces, 0, sizeof(mSurfaces));
    ::memset(mOldPictures, 0, sizeof(mOldPictures));
}

void VKShellFrame::SetUp(HWND window)
{
    mWindow = window;
    FitWindow();
    LoadPictures();
    LoadFont();
    CutCorners();
}

// The client area keeps its size between a caption of 25 pixels and borders of
// 2; the window's non-client size calculation applies the adjustments.
void VKShellFrame::FitWindow()
{
    RECT client, adjusted;
    ::GetClientRect(mWindow, &client);
    adjusted = client;
    ::AdjustWindowRectEx(&adjusted, (DWORD) ::GetWindowLongW(mWindow, GWL_STYLE), FALSE,
                         (DWORD) ::GetWindowLongW(mWindow, GWL_EXSTYLE));
    // The adjustments are the own border or caption minus the system's: a system border of 8
    // pixels gives -8 + 2 = -6. They must be stored before SetWindowPos, because SWP_FRAMECHANGED
    // sends WM_NCCALCSIZE during that call.
    mSideAdjust = (adjusted.left - client.left) + _BORDER_WIDTH;
    mTopAdjust = (adjusted.top - client.top) + _CAPTION_HEIGHT;
    // A client area of 400 by 300 gives a window of 404 by 327: a border on each side, the caption
    // above and one border below.
    const int width = client.right - client.left + 2 * _BORDER_WIDTH;
    const int height = client.bottom - client.top + _CAPTION_HEIGHT + _BORDER_WIDTH;
    ::SetWindowPos(mWindow, _null, 0, 0, width, height,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void VKShellFrame::LoadPictures()
{
    HINSTANCE module = ::GetModuleHandleW(_null);
    HDC screen = ::GetDC(_null);
    // The index ties the resource table to the _PICTURE_ values of the header, so both must keep
    // the same order: index 3 loads resource 125 as _PICTURE_LIT_CAPTION_LEFT.
    for (int i = 0; i < _PICTURE_NUMBER; i++)
    {
        mPictures[i] = ::LoadBitmapW(module, MAKEINTRESOURCEW(_PICTURE_RESOURCES[i]));
        if (mPictures[i] == _null)
            Tessik::Trace::PrintError(L"[SHELL] The frame picture %d is missing\r\n", _PICTURE_RESOURCES[i]);
        mSurfaces[i] = ::CreateCompatibleDC(screen);
        // Each picture stays selected in a surface of its own; the bitmap it replaces is kept
        // because Release must select it back.
        mOldPictures[i] = (HBITMAP) ::SelectObject(mSurfaces[i], mPictures[i]);
    }
    ::ReleaseDC(_null, screen);
}

void VKShellFrame::LoadFont()
{
    mFont.Load(_RESOURCE_FONT, _CAPTION_FACE, _TITLE_POINTS, FW_NORMAL);
}

// The region of the black pixels of a 24-bit bottom-up mask bitmap, placed
// with its left edge at left; null when the mask is missing or of another kind.
HRGN VKShellFrame::ReadMask(int resource, int left) const
{
    HINSTANCE module = ::GetModuleHandleW(_null);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(2));
    HGLOBAL loaded = found != _null ? ::LoadResource(module, found) : _null;
    const BITMAPINFOHEADER* header = loaded != _null ? (const BITMAPINFOHEADER*) ::LockResource(loaded) : _null;
    const DWORD size = found != _null ? ::SizeofResource(module, found) : 0;
    // A bitmap resource begins at its info header, with no file header before it. A height of 0 or
    // less is refused because negative means top-down rows, and the loop below reads them
    // bottom-up.
    if (header == _null || size < sizeof(BITMAPINFOHEADER) || header->biBitCount != 24 || header->biHeight <= 0 ||
        header->biWidth <= 0 || header->biCompression != BI_RGB)
    {
        Tessik::Trace::PrintError(L"[SHELL] The corner mask %d is missing or not a 24-bit bitmap\r\n", resource);
        return _null;
    }
    const int width = header->biWidth, height = header->biHeight;
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 34 needs 102 bytes and takes
    // 104.
    const DWORD stride = ((DWORD) width * 3 + 3) & ~3u;
    if (header->biSize + stride * (DWORD) height > size)
    {
        Tessik::Trace::PrintError(L"[SHELL] The corner mask %d is cut short\r\n", resource);
        return _null;
    }
    const _byte* pixels = (const _byte*) header + header->biSize;
    // CombineRgn needs an existing region as its destination, so this starts empty; a mask without
    // black pixels returns it empty, not null.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    // The last stored row is the top one: with a height of 25, y = 0 reads row 24.
    for (int y = 0; y < height; y++)
        AddMaskedRow(region, pixels + (DWORD) (height - 1 - y) * stride, width, y, left);
    return region;
}

void VKShellFrame::CutCorners()
{
    RECT frame;
    ::GetWindowRect(mWindow, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    mLeftCorner = ReadMask(_RESOURCE_LEFT_MASK, 0);
    // Puts the mask against the right edge: a window 404 pixels wide places it at x = 370.
    mRightCorner = ReadMask(_RESOURCE_RIGHT_MASK, width - _CAP_WIDTH);
    // Window regions are measured from the window's top left corner, not the client area's. A mask
    // that could not be read leaves its corner square.
    HRGN shape = ::CreateRectRgn(0, 0, width, height);
    if (mLeftCorner != _null)
        ::CombineRgn(shape, shape, mLeftCorner, RGN_DIFF);
    if (mRightCorner != _null)
        ::CombineRgn(shape, shape, mRightCorner, RGN_DIFF);
    // The window owns the region from here on.
    ::SetWindowRgn(mWindow, shape, TRUE);
}

void VKShellFrame::Release()
{
    for (int i = 0; i < _PICTURE_NUMBER; i++)
    {
        // The old bitmap is selected back first, since a bitmap cannot be deleted while it is
        // selected into a surface.
        if (mSurfaces[i] != _null)
        {
            ::SelectObject(mSurfaces[i], mOldPictures[i]);
            ::DeleteDC(mSurfaces[i]);
        }
        if (mPictures[i] != _null)
            ::DeleteObject(mPictures[i]);
        mSurfaces[i] = _null;
        mPictures[i] = _null;
        mOldPictures[i] = _null;
    }
    // The mask regions were only combined into the window's shape and still belong to the frame,
    // so they are deleted here; the shape itself is not.
    if (mLeftCorner != _null)
        ::DeleteObject(mLeftCorner);
    if (mRightCorner != _null)
        ::DeleteObject(mRightCorner);
    mLeftCorner = _null;
    mRightCorner = _null;
    mFont.Release();
    mWindow = _null;
}

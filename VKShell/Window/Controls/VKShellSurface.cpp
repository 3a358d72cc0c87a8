/*
 * Pairs a memory device context with a bitmap. Make fills the fields only when both exist; Release
 * undoes it and also works on a surface never made.
 */
#include "VKShell/Window/Controls/VKShellSurface.h"

_bool VKShellSurface::Make(HWND window, int width, int height)
{
    // The size is not compared: a new size takes effect only after Release.
    if (mDc != _null)
        return _true;
    if (width <= 0 || height <= 0)
        return _false;
    HDC screen = ::GetDC(window);
    HDC dc = ::CreateCompatibleDC(screen);
    // Taken from the screen, because a new memory context is monochrome and would give a
    // monochrome bitmap.
    HBITMAP picture = dc != _null ? ::CreateCompatibleBitmap(screen, width, height) : _null;
    ::ReleaseDC(window, screen);
    if (picture == _null)
    {
        if (dc != _null)
            ::DeleteDC(dc);
        return _false;
    }
    mDc = dc;
    mPicture = picture;
    mOldPicture = (HBITMAP) ::SelectObject(mDc, mPicture);
    return _true;
}

void VKShellSurface::Release()
{
    if (mDc != _null)
    {
        ::SelectObject(mDc, mOldPicture);
        ::DeleteDC(mDc);
        ::DeleteObject(mPicture);
    }
    mDc = _null;
    mPicture = _null;
    mOldPicture = _null;
}

// The window's drawing surfaces and its composed background: the theme's
// picture with the panels blended over it by their own per-pixel alpha, kept
// in the back buffer and composed again when the theme or the login state
// changes.
#include "VKShell/Window/Controls/VKShellControl.h"

namespace
{

struct PanelPlace
{
    int mPicture;
    int mX, mY;
};

const PanelPlace _PANELS[] = {
    { 161, 11, 8 }, { 162, 325, 133 }, { 192, 312, 379 }, { 164, 325, 123 },
};
const PanelPlace _ACCOUNT_FRAMES[] = {
    { 191, 336, 170 }, { 191, 336, 201 },
};

}

_bool VKShellControl::BlendPicture(HDC dc, int picture, int x, int y)
{
    SIZE size;
    HBITMAP bitmap = mPictures.Get(picture, size);
    if (bitmap == _null)
        return _false;
    HDC surface = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(surface, bitmap);
    const BLENDFUNCTION blend = { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    ::AlphaBlend(dc, x, y, size.cx, size.cy, surface, 0, 0, size.cx, size.cy, blend);
    ::SelectObject(surface, old);
    ::DeleteDC(surface);
    return _true;
}

_bool VKShellControl::CopyPicture(HDC dc, int picture, int x, int y, int width)
{
    SIZE size;
    HBITMAP bitmap = mPictures.Get(picture, size);
    if (bitmap == _null)
        return _false;
    HDC surface = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(surface, bitmap);
    ::BitBlt(dc, x, y, width < size.cx ? width : size.cx, size.cy, surface, 0, 0, SRCCOPY);
    ::SelectObject(surface, old);
    ::DeleteDC(surface);
    return _true;
}

// The back buffer for the current theme and login state, composed when either
// changed; null when the window has no client area.
HDC VKShellControl::ComposedBackground(HWND window)
{
    if (!MakeSurfaces(window))
        return _null;
    HDC back = mBackBuffer.Dc();
    if (mComposedTheme == mTheme && mComposedLogin == mLoginStateShown)
        return back;
    RECT client;
    ::GetClientRect(window, &client);
    HBRUSH ground = ::CreateSolidBrush(BackgroundColour());
    ::FillRect(back, &client, ground);
    ::DeleteObject(ground);
    CopyPicture(back, _BACKGROUND_PICTURE + (mTheme >= 0 && mTheme < _THEME_NUMBER ? mTheme : 0), 0, 0, client.right);
    for (const PanelPlace& place : _PANELS)
        BlendPicture(back, place.mPicture, place.mX, place.mY);
    if (mLoginStateShown)
    {
        for (const PanelPlace& place : _ACCOUNT_FRAMES)
            BlendPicture(back, place.mPicture, place.mX, place.mY);
    }
    mComposedTheme = mTheme;
    mComposedLogin = mLoginStateShown;
    return back;
}

// Copies the composed background behind control into its rectangle of dc.
void VKShellControl::CopyBackgroundPiece(HDC dc, HWND control, const RECT& rectangle)
{
    HWND window = ::GetParent(control);
    HDC background = ComposedBackground(window);
    if (background == _null)
        return;
    POINT origin = { rectangle.left, rectangle.top };
    ::MapWindowPoints(control, window, &origin, 1);
    ::BitBlt(dc, rectangle.left, rectangle.top, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top,
             background, origin.x, origin.y, SRCCOPY);
}

_bool VKShellControl::MakeSurfaces(HWND window)
{
    RECT client;
    ::GetClientRect(window, &client);
    return mWorkSurface.Make(window, client.right, client.bottom) &&
           mSpareSurface.Make(window, client.right, client.bottom) &&
           mBackBuffer.Make(window, client.right, client.bottom);
}

void VKShellControl::ReleaseSurfaces()
{
    mWorkSurface.Release();
    mSpareSurface.Release();
    mBackBuffer.Release();
    mComposedTheme = -1;
}

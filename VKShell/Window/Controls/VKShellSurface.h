// VKShellSurface: a memory drawing surface of a given size, compatible with a
// window's screen, that the window composes its pictures on before they are
// copied to the screen. Window thread.
#pragma once

#include "Common/TessikTypes.h"

#include <windows.h>

class VKShellSurface
{
public:
    VKShellSurface() : mDc(_null), mPicture(_null), mOldPicture(_null) {}

    // Makes the surface for window, width x height pixels; 1 when made. A
    // surface that exists already is kept.
    _bool Make(HWND window, int width, int height);
    // Deletes the surface; Make may run again.
    void Release();

    // The surface's device context; null before Make.
    HDC Dc() const { return mDc; }

private:
    HDC mDc;
    HBITMAP mPicture;
    HBITMAP mOldPicture;
};

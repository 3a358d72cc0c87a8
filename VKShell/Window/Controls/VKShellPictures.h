// VKShellPictures: the window's skin pictures, loaded from the executable's
// bitmap resources when first asked for and kept until released. Window
// thread.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

#include <windows.h>

class VKShellPictures
{
public:
    VKShellPictures() : mLoaded(40, 20) {}

    // The picture of bitmap resource id and its size; null when the
    // executable has none, which the error log says once.
    HBITMAP Get(int id, SIZE& size);
    // Deletes every picture loaded; they are loaded again when next asked for.
    void Release();

private:
    struct Entry
    {
        int mId;
        HBITMAP mBitmap;
        SIZE mSize;
    };

    Tessik::Array<Entry> mLoaded;
};

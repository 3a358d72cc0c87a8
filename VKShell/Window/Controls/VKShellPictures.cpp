/*
 * Caches the bitmaps by resource id: Get searches the entries first and loads on a miss, Release
 * deletes them and empties the list. The handles stay owned by the cache, so a caller must not
 * delete one or use it after Release.
 */
#include "VKShell/Window/Controls/VKShellPictures.h"

#include "Source/Common/Diagnostics/Trace.h"

HBITMAP VKShellPictures::Get(int id, SIZE& size)
{
    for (_dword i = 0; i < mLoaded.Number(); i++)
    {
        if (mLoaded[i].mId == id)
        {
            size = mLoaded[i].mSize;
            return mLoaded[i].mBitmap;
        }
    }
    Entry entry = { id, (HBITMAP) ::LoadImageW(::GetModuleHandleW(_null), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0,
                                               LR_CREATEDIBSECTION),
                    {} };
    BITMAP shape = {};
    if (entry.mBitmap != _null && ::GetObjectW(entry.mBitmap, sizeof(shape), &shape) != 0)
        entry.mSize = { shape.bmWidth, shape.bmHeight };
    else
    {
        Tessik::Trace::PrintError(L"[SHELL] The picture %d is missing\r\n", id);
        if (entry.mBitmap != _null)
            ::DeleteObject(entry.mBitmap);
        // The failure is stored as well, with a null bitmap and size 0 by 0, so later requests
        // neither load nor log again.
        entry.mBitmap = _null;
    }
    mLoaded.Append(entry);
    size = entry.mSize;
    return entry.mBitmap;
}

void VKShellPictures::Release()
{
    for (_dword i = 0; i < mLoaded.Number(); i++)
    {
        if (mLoaded[i].mBitmap != _null)
            ::DeleteObject(mLoaded[i].mBitmap);
    }
    mLoaded.RemoveAll();
}

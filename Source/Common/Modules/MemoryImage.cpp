/*
 * Runs the loader's steps in order and undoes them on failure or unload. Relocate and BindImports
 * write into the image, so they come before Protect, and the entry point runs last.
 */
#include "Source/Common/Modules/MemoryImage.h"

namespace Tessik
{

MemoryImage* MemoryImage::Load(const void* image, _dword size)
{
    const ImageRange file(image, size);
    ImageHeaders headers;
    if (image == _null || !headers.Check(file))
        return _null;
    MemoryImage* mapped = new MemoryImage();
    if (mapped->Map(file, headers) && mapped->Relocate() && mapped->BindImports())
    {
        mapped->Protect();
        if (mapped->CallEntry(DLL_PROCESS_ATTACH))
            return mapped;
    }
    // Release copes with a load stopped halfway: it frees only the modules appended so far.
    mapped->Release();
    delete mapped;
    return _null;
}

void MemoryImage::Free(MemoryImage* image)
{
    if (image == _null)
        return;
    image->CallEntry(DLL_PROCESS_DETACH);
    image->Release();
    delete image;
}

void MemoryImage::Release()
{
    for (_dword index = 0; index < mModules.Number(); index++)
        ::FreeLibrary((HMODULE) mModules[index]);
    mModules.RemoveAll();
    if (mBase != _null)
        ::VirtualFree(mBase, 0, MEM_RELEASE);
    mBase = _null;
    mNT = _null;
}

}

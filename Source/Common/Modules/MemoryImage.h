// Tessik::MemoryImage: a DLL mapped by the engine's own loader from a file
// image in memory, and the loader's steps. The record and its module list live
// on the process heap; Library owns the record. Load and free on one thread at
// a time.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Modules/ImageHeaders.h"

namespace Tessik
{

struct MemoryImage
{
    // The copied NT headers inside the mapped image.
    IMAGE_NT_HEADERS32* mNT;
    // Start of the mapped image (SizeOfImage bytes).
    _byte* mBase;
    // The modules that the image's imports loaded, freed with the image.
    Array<void*> mModules;

    MemoryImage() : mNT(_null), mBase(_null), mModules(1, 1) {}

    // The whole mapped image as a checked range.
    ImageRange Mapped() const { return ImageRange(mBase, mNT->OptionalHeader.SizeOfImage); }

    // Maps, relocates, binds, protects and starts the image of size bytes;
    // null when any step fails (everything done so far is undone).
    static MemoryImage* Load(const void* image, _dword size);
    // Calls the entry point with process detach, frees the imported modules and
    // the mapped range, and deletes the record.
    static void Free(MemoryImage* image);
    // The address of the export named exactly name, or null.
    void* FindExport(const char* name) const;

private:
    // Steps of Load.
    _bool Map(const ImageRange& file, const ImageHeaders& headers);
    _bool Relocate() const;
    _bool BindImports();
    _bool BindThunks(const IMAGE_IMPORT_DESCRIPTOR& descriptor, void* module) const;
    void Protect() const;
    _bool CallEntry(_dword reason) const;
    // Frees the imported modules and the mapped range (no detach call).
    void Release();
};

}

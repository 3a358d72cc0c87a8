// Tessik::Library: one loaded DLL, either from a file through the system loader
// or from a copy of its file image in memory through the engine's own loader,
// so that a library can run straight out of an archive. One owner per object;
// no lock. Load and free on one thread at a time: the memory loader calls the
// library's entry point.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class Library
{
public:
    Library();
    // Unloads what is loaded (Free).
    ~Library();

    // Frees a loaded library first. A path with a folder part loads by its
    // full path, the library's own folder searched first for its imports; that
    // folder must exist, else 0 without asking the system loader. A bare name
    // takes the system's ordinary search. The current folder is never changed.
    // 1 when a module was obtained.
    _bool Load(StringPtr path);
    // Frees a loaded library first, then maps the 32-bit DLL image of size bytes
    // at memory (asserted "memory != _null"): sections, relocations, imports, protections and the entry
    // point. Every header, section, relocation and import is checked against
    // the image's bounds; a damaged image gives 0 and leaves nothing loaded.
    // The caller may release the bytes afterwards.
    _bool LoadFromMemory(const void* memory, _dword size);
    // The address of the export of exactly that name (case counts, converted to
    // the system code page, up to 1024 bytes), or null when nothing is loaded
    // or the export is missing.
    void* GetProcAddress(StringPtr name) const;
    // Unloads; a memory image gets its process-detach call first. Afterwards
    // nothing is loaded.
    void Free();

    _bool IsLoaded() const { return mHandle != _null; }
    // 1 when the library came through LoadFromMemory.
    _bool IsFromMemory() const { return mMemory != 0; }
    // The module's base address (its system handle or the mapped image).
    void* GetBase() const;

private:
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The system module handle, or the memory image record.
    void* mHandle;
    // 1 when loaded from memory.
    _dword mMemory;
};

}

/*
 * Loads a DLL through the system loader or from bytes in memory, and sends lookups and unloading
 * the same way. One pointer holds either a module handle or a MemoryImage record, and mMemory
 * tells which, so the two must change together. A load that fails has still unloaded the previous
 * library.
 */
#include "Source/Common/Modules/Library.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Modules/MemoryImage.h"
#include "Source/Common/Text/StringFormatter.h"

#include <windows.h>

namespace Tessik
{

namespace
{

const _dword _NAME_BYTES = 1024;

HMODULE LoadFromFile(StringPtr path)
{
    const String folder = StringFormatter::GetFilePath(path, _true);
    if (folder.Length() == 0)
        return ::LoadLibraryExW(path, _null, 0);
    if (!FileSystem::IsFolder(folder))
        return _null;
    const String full = FileSystem::GetFullPath(path);
    if (full.Length() == 0)
        return _null;
    // This flag needs an absolute path, hence the expansion above.
    return ::LoadLibraryExW(full, _null, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}

Library::Library() : mHandle(_null), mMemory(0)
{
}

Library::~Library()
{
    Free();
}

_bool Library::Load(StringPtr path)
{
    Free();
    mHandle = LoadFromFile(path);
    return mHandle != _null;
}

_bool Library::LoadFromMemory(const void* memory, _dword size)
{
    Free();
    TESSIK_ASSERT(memory != _null);
    mHandle = MemoryImage::Load(memory, size);
    mMemory = mHandle != _null ? 1 : 0;
    return mHandle != _null;
}

void* Library::GetProcAddress(StringPtr name) const
{
    if (mHandle == _null)
        return _null;
    char ansi[_NAME_BYTES];
    StringFormatter::UnicodeToAnsi(name, ansi, _NAME_BYTES);
    if (mMemory != 0)
        return static_cast<MemoryImage*>(mHandle)->FindExport(ansi);
    return (void*) ::GetProcAddress((HMODULE) mHandle, ansi);
}

void Library::Free()
{
    if (mHandle == _null)
        return;
    // A record is not a system module, so it must never reach FreeLibrary.
    if (mMemory != 0)
        MemoryImage::Free(static_cast<MemoryImage*>(mHandle));
    else
        ::FreeLibrary((HMODULE) mHandle);
    // Cleared so that a repeated Free, or the destructor after it, does nothing.
    mHandle = _null;
    mMemory = 0;
}

void* Library::GetBase() const
{
    // For a memory image the pointer is the record, not the mapped bytes.
    if (mHandle != _null && mMemory != 0)
        return static_cast<MemoryImage*>(mHandle)->mBase;
    return mHandle;
}

}

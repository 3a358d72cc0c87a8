/*
 * Copies a resource embedded in the program's own executable to a file on disk, straight from the
 * mapped memory.
 */
#include <windows.h>

#include "Common/FileSystem.h"

namespace Tessik
{

namespace
{

// The type of the engine's embedded resources.
const _char* const _RESOURCE_TYPE = L"TESSIKRES";

}

_bool FileSystem::ExtractResource(StringPtr resource, StringPtr file)
{
    HMODULE module = ::GetModuleHandleW(_null);
    HRSRC found = ::FindResourceW(module, resource, _RESOURCE_TYPE);
    if (found == _null)
        return _false;
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded != _null ? ::LockResource(loaded) : _null;
    // An empty resource counts as a failure, and no file is written for it.
    if (size == 0 || data == _null)
        return _false;
    return Save(size, data, file);
}

}

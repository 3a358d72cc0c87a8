/*
 * Finds a resource embedded in the executable and either saves it to a file or compares it with
 * one byte for byte. Both operations get the bytes from FindEmbedded.
 */
#include <windows.h>

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"

#include <string.h>

namespace Tessik
{

namespace
{

// The type of the engine's embedded resources.
const _char* const _RESOURCE_TYPE = L"TESSIKRES";

// The bytes of the executable's resource; 0 when it is missing or empty.
_bool FindEmbedded(StringPtr resource, const void*& data, _dword& size)
{
    // Null selects the executable that started the process, even when this code runs in a DLL.
    HMODULE module = ::GetModuleHandleW(_null);
    HRSRC found = ::FindResourceW(module, resource, _RESOURCE_TYPE);
    if (found == _null)
        return _false;
    size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    // The pointer refers to the loaded module's own memory, so callers must not free it.
    data = loaded != _null ? ::LockResource(loaded) : _null;
    return size != 0 && data != _null;
}

}

_bool FileSystem::ExtractResource(StringPtr resource, StringPtr file)
{
    const void* data = _null;
    _dword size = 0;
    return FindEmbedded(resource, data, size) && Save(size, data, file);
}

_bool FileSystem::IsResourceFile(StringPtr resource, StringPtr file)
{
    const void* data = _null;
    _dword size = 0;
    ByteBuffer bytes;
    if (!FindEmbedded(resource, data, size) || !bytes.LoadFile(file))
        return _false;
    // Comparing the sizes first keeps memcmp inside both blocks.
    return bytes.GetSize() == size && ::memcmp(bytes.GetData(), data, size) == 0;
}

}

/*
 * Opens a registry key for reading and fetches text values from it. One object holds at most one
 * key: Open closes the earlier key first, so a failed Open leaves none, and ReadString then
 * returns 0.
 */
#include "Source/Common/System/RegKey.h"
#include "Source/Common/Memory/Memory.h"

#include <windows.h>

namespace Tessik
{

_bool RegKey::Open(void* root, StringPtr path)
{
    Close();
    HKEY key = _null;
    if (::RegOpenKeyExW(static_cast<HKEY>(root), path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return _false;
    mKey = key;
    return _true;
}

_bool RegKey::ReadString(StringPtr name, String& text, _dword maxBytes) const
{
    if (mKey == _null || maxBytes < sizeof(_char))
        return _false;
    // One character more than the value may hold, so the text always ends.
    const _dword characters = maxBytes / sizeof(_char) + 1;
    _char* buffer = static_cast<_char*>(Memory::Allocate(characters * sizeof(_char)));
    if (buffer == _null)
        return _false;
    DWORD type = 0;
    DWORD bytes = maxBytes;
    // A value larger than maxBytes makes the query fail, so text is left unchanged rather than cut
    // short.
    const LONG result = ::RegQueryValueExW(static_cast<HKEY>(mKey), name, _null, &type,
                                           reinterpret_cast<BYTE*>(buffer), &bytes);
    const _bool found = result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
    if (found)
    {
        // Registry text may be stored without a terminator. With maxBytes 10 the buffer has 6
        // characters, and a full 10-byte value puts the terminator at index 5, the last one.
        buffer[bytes / sizeof(_char)] = 0;
        text = buffer;
    }
    Memory::Free(buffer);
    return found;
}

void RegKey::Close()
{
    if (mKey == _null)
        return;
    ::RegCloseKey(static_cast<HKEY>(mKey));
    mKey = _null;
}

}

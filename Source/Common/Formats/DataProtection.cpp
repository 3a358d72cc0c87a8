/*
 * Wraps the Windows data protection calls. Windows allocates each result block; TakeSystemBlock
 * copies it into the caller's buffer and releases it with LocalFree.
 */
#include "Source/Common/Formats/DataProtection.h"

#include <windows.h>
#include <wincrypt.h>

namespace Tessik
{

namespace
{

// Moves a block that the system allocated into output and frees it.
void TakeSystemBlock(DATA_BLOB& block, ByteBuffer& output)
{
    output.Clear();
    if (block.cbData > 0)
        output.Append(block.pbData, block.cbData);
    ::LocalFree(block.pbData);
}

}

_bool DataProtection::Protect(const void* data, _dword size, ByteBuffer& output)
{
    // Cleared before data is read, so data must not point into output.
    output.Clear();
    DATA_BLOB input = { size, (BYTE*) data };
    DATA_BLOB result = { 0, _null };
    // The flag makes the call fail where it would otherwise have to prompt.
    if (!::CryptProtectData(&input, L"", _null, _null, _null, CRYPTPROTECT_UI_FORBIDDEN, &result))
        return _false;
    TakeSystemBlock(result, output);
    return _true;
}

_bool DataProtection::Unprotect(const void* data, _dword size, ByteBuffer& output)
{
    output.Clear();
    // An empty block is refused without asking the system.
    if (size == 0)
        return _false;
    DATA_BLOB input = { size, (BYTE*) data };
    DATA_BLOB result = { 0, _null };
    if (!::CryptUnprotectData(&input, _null, _null, _null, _null, CRYPTPROTECT_UI_FORBIDDEN, &result))
        return _false;
    TakeSystemBlock(result, output);
    return _true;
}

}

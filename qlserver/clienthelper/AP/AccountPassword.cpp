/*
 * Produces the 16-byte password field of a login or password change in one of two forms, an MD5
 * digest or an XOR-ed ANSI text, and tests for the marker file that tells which form a region
 * uses.
 */
#include "qlserver/clienthelper/AP/AccountPassword.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace QLClientHelper1
{

namespace
{

const _char* const _REGIONAL_MARKER = L"IsTaiWan";

}

void DigestPassword(const _char* password, _byte (&field)[ACCOUNT_PASSWORD_FIELD])
{
    Tessik::MD5Code code;
    // The length is in bytes: 6 characters hash 12 bytes.
    Tessik::MD5::Compute(password, Tessik::StringPtr(password).Length() * sizeof(_char), code);
    static_assert(sizeof(code) == ACCOUNT_PASSWORD_FIELD, "the digest fills the field");
    Tessik::Memory::MemCpy(field, &code, sizeof(field));
}

void RegionalPassword(const _char* password, const _byte (&key)[ACCOUNT_REGIONAL_KEY_SIZE],
                      _byte (&field)[ACCOUNT_PASSWORD_FIELD])
{
    char text[ACCOUNT_PASSWORD_FIELD] = {};
    Tessik::StringFormatter::UnicodeToAnsi(password, text, sizeof(text));
    // The padding is mixed too; byte 5 takes key[1], as 5 % 4 is 1.
    for (_dword i = 0; i < ACCOUNT_PASSWORD_FIELD; i++)
        field[i] = (_byte) text[i] ^ key[i % ACCOUNT_REGIONAL_KEY_SIZE];
    // Clears the plain copy from the stack.
    Tessik::Memory::MemSet(text, 0, sizeof(text));
}

_bool HasRegionalMarker(const Tessik::String& folder)
{
    Tessik::String marker = folder + L"\\";
    marker += _REGIONAL_MARKER;
    _dword size = 0;
    // The size is not used; getting one shows that the name exists.
    return Tessik::FileSystem::GetFileSize(marker, size) && !Tessik::FileSystem::IsFolder(marker);
}

}

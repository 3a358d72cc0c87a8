// The password forms of the account service's requests: the digest that the
// login and the password change carry, and the regional form of the login
// that the account servers of one region expect instead (the system's ANSI
// text of the password under a 4-byte key), chosen by a marker file beside
// the executable. Nothing here writes a password anywhere else.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace QLClientHelper1
{

enum
{
    ACCOUNT_PASSWORD_FIELD = 16,
    ACCOUNT_REGIONAL_KEY_SIZE = 4,
};

// The key of the regional form, which must equal the key of that region's
// account servers.
const _byte _REGIONAL_PASSWORD_KEY[ACCOUNT_REGIONAL_KEY_SIZE] = { 0x5A, 0xC3, 0x96, 0x3C };

// The engine's MD5 of the password's UTF-16LE units without the terminator.
void DigestPassword(const _char* password, _byte (&field)[ACCOUNT_PASSWORD_FIELD]);
// The password in the system's ANSI code page, cut to 15 bytes, terminated
// in a zero-filled field, every byte XOR-ed with the key's byte at its
// position modulo 4.
void RegionalPassword(const _char* password, const _byte (&key)[ACCOUNT_REGIONAL_KEY_SIZE],
                      _byte (&field)[ACCOUNT_PASSWORD_FIELD]);
// 1 when folder holds a file (not a folder) of the regional marker's name.
_bool HasRegionalMarker(const Tessik::String& folder);

}

#include <windows.h>
#include <wincrypt.h>

#include "Source/Common/System/Math.h"

namespace Tessik
{

_bool Math::SecureRandom(void* buffer, _dword size)
{
    if (size == 0)
        return _true;
    HCRYPTPROV provider = 0;
    if (!::CryptAcquireContextW(&provider, _null, _null, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return _false;
    const BOOL filled = ::CryptGenRandom(provider, size, static_cast<BYTE*>(buffer));
    ::CryptReleaseContext(provider, 0);
    return filled != FALSE;
}

}

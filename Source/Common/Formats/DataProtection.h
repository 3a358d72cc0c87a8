// Tessik::DataProtection: the operating system's per-user data protection.
// Bytes protected here can be unprotected only by the same user account on the
// same computer. No user interface is shown and no extra entropy is mixed in.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"

namespace Tessik
{

class DataProtection
{
public:
    // The protected form of size bytes in output; 1 on success, 0 (output
    // empty) when the system refuses.
    static _bool Protect(const void* data, _dword size, ByteBuffer& output);
    // The original bytes of a protected block in output; 1 on success, 0
    // (output empty) when the block is not one that this user can unprotect.
    static _bool Unprotect(const void* data, _dword size, ByteBuffer& output);
};

}

/*
 * Draws random 16-bit connection codes, repeating a draw that gives 0.
 */
#include "Source/Network/Connections/ConnectionCode.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Math.h"

namespace Tessik
{

_bool ConnectionCode::Draw(_dword& code)
{
    for (_dword attempt = 0; attempt < _MAX_DRAWS; attempt++)
    {
        _word value = 0;
        if (!Math::SecureRandom(&value, sizeof(value)))
            break;
        // Sixteen zeros in a row end like a failed source, with code unchanged.
        if (value != 0)
        {
            code = value;
            return _true;
        }
    }
    Trace::PrintError(L"[NK] No random source for a connection code\r\n");
    return _false;
}

}

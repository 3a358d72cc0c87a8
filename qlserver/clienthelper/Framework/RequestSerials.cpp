/*
 * Draws random serials, with a counter as fallback.
 */
#include "qlserver/clienthelper/Framework/RequestSerials.h"

#include "Source/Common/System/Math.h"

namespace QLClientHelper1
{

_dword RequestSerials::Next()
{
    ++m_Counter;
    _dword serial = 0;
    // Zero forces a first draw; about one in 65536 repeats.
    while (serial < _LEAST)
    {
        if (!Tessik::Math::SecureRandom(&serial, sizeof(serial)))
            return m_Counter;
    }
    return serial;
}

}

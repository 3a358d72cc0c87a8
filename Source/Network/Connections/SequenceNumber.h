// Tessik::SequenceNumber: serial-number arithmetic of the 16-bit sequence
// numbers of reliable UDP. Numbers wrap from 65535 to 0, so "ahead" is
// measured as a distance modulo 65536, never by plain comparison. Stateless.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class SequenceNumber
{
public:
    // How far number lies ahead of base: (number - base) mod 65536.
    static _word Distance(_word number, _word base) { return (_word) (number - base); }
    // The number count steps after number, wrapped.
    static _word Advance(_word number, _dword count) { return (_word) (number + count); }
};

}

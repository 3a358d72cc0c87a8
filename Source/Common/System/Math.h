// Tessik::Math: the engine's random numbers.
//
// Random and RandomRange are a fast, predictable generator for choices that
// nobody outside may exploit (peer order, file names of probes). Values that a
// remote party must not guess come from SecureRandom.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class Math
{
public:
    // 0 ... 32767. With a state published as TessikMath (its first 32-bit
    // field): x = x * 214013 + 2531011, stored back, result (x >> 16) & 0x7FFF.
    // Without one, the C library's rand. Not thread-safe on a published state.
    static _dword Random();
    // 0 ... n - 1 (0 for n = 0): Random() mod n below 10, else Random() scaled
    // onto the range in single precision and rounded.
    static _dword RandomRange(_dword n);
    // Fills size bytes from the system's cryptographic random source; 0 when
    // the source is not available. Thread-safe.
    static _bool SecureRandom(void* buffer, _dword size);
};

}

#include "Source/Common/System/Math.h"
#include "Source/Common/System/Registry.h"

#include <stdlib.h>

namespace Tessik
{

namespace
{

const _dword _MULTIPLIER = 214013;
const _dword _INCREMENT = 2531011;

// The generator state published by another module, if any.
_dword* PublishedState()
{
    static SingletonProxy proxy(L"TessikMath");
    return static_cast<_dword*>(proxy.GetPublished());
}

// Rounds a value to single precision: the x87 unit keeps more digits in its
// registers than a float holds unless the value passes through memory.
float Single(float value)
{
    volatile float stored = value;
    return stored;
}

}

_dword Math::Random()
{
    _dword* state = PublishedState();
    if (state == _null)
        return (_dword) rand();
    *state = *state * _MULTIPLIER + _INCREMENT;
    return (*state >> 16) & 0x7FFF;
}

_dword Math::RandomRange(_dword n)
{
    if (n == 0)
        return 0;
    const _dword r = Random();
    if (n < 10)
        return r % n;
    const float unit = Single(1.0f / 32767.0f);
    const float scaled = Single(Single(Single((float) r) * unit) * Single((float) (n - 1)));
    return (_dword) Single(scaled + 0.5f);
}

}

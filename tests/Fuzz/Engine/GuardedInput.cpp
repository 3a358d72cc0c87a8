/*
 * Places each input right against a no-access page, reusing one region, so a pointer from Place
 * holds its bytes only until the next call.
 */
#include "tests/Fuzz/Engine/GuardedInput.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace Fuzz
{

namespace
{

const size_t _PAGE = 4096;

}

// Rounds up to whole pages: a capacity of 5000 gives 8192 readable bytes.
GuardedInput::GuardedInput(size_t capacity) : mRegion(_null), mReadable((capacity + _PAGE - 1) / _PAGE * _PAGE)
{
    mRegion = static_cast<_byte*>(::VirtualAlloc(_null, mReadable + _PAGE, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    if (mRegion == _null || !::VirtualProtect(mRegion + mReadable, _PAGE, PAGE_NOACCESS, &old))
    {
        printf("fuzz: no guarded memory for inputs\n");
        exit(2);
    }
}

GuardedInput::~GuardedInput()
{
    ::VirtualFree(mRegion, 0, MEM_RELEASE);
}

const _byte* GuardedInput::Place(const Bytes& bytes)
{
    const size_t length = bytes.size() < mReadable ? bytes.size() : mReadable;
    // An empty input starts on the no-access page itself.
    _byte* start = mRegion + mReadable - length;
    memcpy(start, bytes.data(), length);
    return start;
}

}

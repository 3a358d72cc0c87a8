// Where the engine puts each input: its last byte is the last readable byte
// before a no-access page, so a reader that reads one byte too far faults.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace Fuzz
{

class GuardedInput
{
public:
    // Room for inputs of up to capacity bytes.
    explicit GuardedInput(size_t capacity);
    ~GuardedInput();

    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    // Copies bytes to the end of the readable pages; where they start.
    const _byte* Place(const Bytes& bytes);

private:
    _byte* mRegion;
    size_t mReadable;
};

}

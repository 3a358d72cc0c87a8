// The mutation loop's source of new inputs: a seeded generator of its own
// (the same seed gives the same inputs on every machine) and the mutations
// that find faults in length-checked readers.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace Fuzz
{

class Mutator
{
public:
    enum
    {
        // Inputs are cut to this size.
        _MAX_INPUT = 256 * 1024,
    };

    explicit Mutator(unsigned int seed);

    // A copy of input with one to four mutations; other is a second corpus
    // input that a splice may take bytes from.
    Bytes Mutate(const Bytes& input, const Bytes& other);
    // A number in [0, bound); 0 for a bound of 0.
    unsigned int Below(unsigned int bound);

private:
    void MutateOnce(Bytes& bytes, const Bytes& other);
    void FlipBit(Bytes& bytes);
    void SetByte(Bytes& bytes);
    void Truncate(Bytes& bytes);
    void Extend(Bytes& bytes);
    void EraseRange(Bytes& bytes);
    void DuplicateRange(Bytes& bytes);
    // A 16- or 32-bit field set to 0, -1, 2^31 or the buffer's length, +/- 1.
    void SetLengthField(Bytes& bytes);
    // A 16- or 32-bit field multiplied, as a count sent too large.
    void MultiplyCount(Bytes& bytes);
    void Splice(Bytes& bytes, const Bytes& other);
    unsigned int Next();

    unsigned int mState;
};

}

/*
 * Derives new inputs by applying a few randomly chosen edits to a copy of an existing one. Every
 * choice draws from the single state mState through Next, so the order and number of draws decide
 * all later inputs; adding or moving one changes what a seed produces.
 */
#include "tests/Fuzz/Engine/Mutator.h"

#include <string.h>

namespace Fuzz
{

namespace
{

// The caller ensures that at + width lies within bytes. On a little-endian machine a width of 2
// stores the low half of value.
void WriteField(Bytes& bytes, size_t at, unsigned int value, size_t width)
{
    memcpy(&bytes[at], &value, width);
}

unsigned int ReadField(const Bytes& bytes, size_t at, size_t width)
{
    unsigned int value = 0;
    memcpy(&value, &bytes[at], width);
    return value;
}

}

// A zero state would stay zero through every shift and xor, so seed 0 is replaced.
Mutator::Mutator(unsigned int seed) : mState(seed != 0 ? seed : 0x9E3779B9)
{
}

// xorshift32: fast, and the same sequence on every machine.
unsigned int Mutator::Next()
{
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
}

unsigned int Mutator::Below(unsigned int bound)
{
    // A bound of 0 draws nothing and leaves the state as it was.
    return bound == 0 ? 0 : Next() % bound;
}

Bytes Mutator::Mutate(const Bytes& input, const Bytes& other)
{
    Bytes bytes = input;
    const unsigned int count = 1 + Below(4);
    for (unsigned int i = 0; i < count; i++)
        MutateOnce(bytes, other);
    // Cut only after the last mutation, so bytes may be longer in between.
    if (bytes.size() > _MAX_INPUT)
        bytes.resize(_MAX_INPUT);
    return bytes;
}

void Mutator::MutateOnce(Bytes& bytes, const Bytes& other)
{
    // Length fields take two of the ten cases, each other mutation one.
    switch (Below(10))
    {
    case 0: FlipBit(bytes); break;
    case 1: SetByte(bytes); break;
    case 2: Truncate(bytes); break;
    case 3: Extend(bytes); break;
    case 4: EraseRange(bytes); break;
    case 5: DuplicateRange(bytes); break;
    case 6:
    case 7: SetLengthField(bytes); break;
    case 8: MultiplyCount(bytes); break;
    default: Splice(bytes, other); break;
    }
}

void Mutator::FlipBit(Bytes& bytes)
{
    if (!bytes.empty())
        bytes[Below((unsigned int) bytes.size())] ^= (char) (1 << Below(8));
}

void Mutator::SetByte(Bytes& bytes)
{
    static const unsigned char sValues[] = { 0, 1, 0x7F, 0x80, 0xFF, '|', '\r', '\n', ' ', '.', '\\', ':' };
    if (bytes.empty())
        return;
    const size_t at = Below((unsigned int) bytes.size());
    bytes[at] = Below(2) == 0 ? (char) sValues[Below(sizeof(sValues))] : (char) Next();
}

void Mutator::Truncate(Bytes& bytes)
{
    // The + 1 makes both ends possible: 10 bytes become 0 to 10.
    bytes.resize(Below((unsigned int) bytes.size() + 1));
}

void Mutator::Extend(Bytes& bytes)
{
    // One time in eight up to 4096 bytes are added, otherwise up to 16.
    const unsigned int count = 1 + Below(Below(8) == 0 ? 4096 : 16);
    const char fill = Below(2) == 0 ? 0 : (char) Next();
    for (unsigned int i = 0; i < count; i++)
        bytes += Below(4) == 0 ? (char) Next() : fill;
}

void Mutator::EraseRange(Bytes& bytes)
{
    if (bytes.empty())
        return;
    const size_t at = Below((unsigned int) bytes.size());
    // Erases at least one byte and stops at the end: at 7 of 10, one to three bytes.
    bytes.erase(at, 1 + Below((unsigned int) (bytes.size() - at)));
}

void Mutator::DuplicateRange(Bytes& bytes)
{
    if (bytes.empty())
        return;
    const size_t at = Below((unsigned int) bytes.size());
    const size_t length = 1 + Below((unsigned int) (bytes.size() - at < 256 ? bytes.size() - at : 256));
    // Copied out first, since the inserts below change bytes.
    const Bytes range = bytes.substr(at, length);
    const unsigned int copies = 1 + Below(Below(4) == 0 ? 64 : 3);
    for (unsigned int i = 0; i < copies; i++)
        bytes.insert(Below((unsigned int) bytes.size() + 1), range);
}

void Mutator::SetLengthField(Bytes& bytes)
{
    const size_t width = Below(3) == 0 ? 2 : 4;
    if (bytes.size() < width)
        return;
    const size_t at = Below((unsigned int) (bytes.size() - width + 1));
    const unsigned int length = (unsigned int) bytes.size();
    // Counts from the field's own start: at 20 in 100 bytes, rest is 80 while length is 100.
    const unsigned int rest = (unsigned int) (bytes.size() - at);
    const unsigned int values[] = { 0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, length, length - 1, length + 1,
                                    rest, rest - 1, rest + 1, length / 2, 1 };
    WriteField(bytes, at, values[Below(sizeof(values) / sizeof(values[0]))], width);
}

void Mutator::MultiplyCount(Bytes& bytes)
{
    const size_t width = Below(2) == 0 ? 2 : 4;
    if (bytes.size() < width)
        return;
    static const unsigned int sFactors[] = { 2, 3, 4, 16, 256, 65536, 0x10000001 };
    const size_t at = Below((unsigned int) (bytes.size() - width + 1));
    const unsigned int value = ReadField(bytes, at, width);
    // Zero counts as 1 so that the factor has an effect; 3 times 256 gives 768. Products wrap at
    // 32 bits and are then cut to width. The 7 must match the number of factors.
    WriteField(bytes, at, (value == 0 ? 1 : value) * sFactors[Below(7)], width);
}

void Mutator::Splice(Bytes& bytes, const Bytes& other)
{
    if (other.empty())
        return;
    const size_t from = Below((unsigned int) other.size());
    const size_t length = 1 + Below((unsigned int) (other.size() - from));
    const size_t at = Below((unsigned int) bytes.size() + 1);
    // A replacement that runs past the end lengthens the buffer: 5 bytes put at 8 of 10 overwrite
    // two and leave 13.
    if (Below(2) == 0)
        bytes.replace(at, length, other, from, length);
    else
        bytes.insert(at, other, from, length);
}

}

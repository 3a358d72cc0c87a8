// Tessik::MD5, the engine's digest, and Tessik::MD5Code, its 16-byte result.
//
// The digest follows RFC 1321 (compression function, constants, initial state)
// except at the end of the data: a last piece of exactly 56 bytes gets the bit
// length written over its 0x80 byte, and a last piece of a whole 64 bytes gets
// no padding block at all. Every stored and compared digest of the system is
// computed this way, so the rule is part of the data format and must not change.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

// The state words A, B, C, D after the last block; the digest bytes are A, B, C,
// D, each little-endian.
class MD5Code
{
public:
    _dword mA;
    _dword mB;
    _dword mC;
    _dword mD;

    // All words 0.
    MD5Code() : mA(0), mB(0), mC(0), mD(0) {}

    // The text form: "%.8x" of D, C, B and A, 32 lower-case hexadecimal digits.
    String ToString() const;
    // Reads a text form from its end in groups of 8 hexadecimal digits: the last
    // group gives A, the one before B, then C, then D. A shorter text leaves the
    // high words 0; of a longer text only the last 32 digits count.
    static MD5Code Parse(StringPtr text);

    bool operator==(const MD5Code& other) const
    {
        return mA == other.mA && mB == other.mB && mC == other.mC && mD == other.mD;
    }
    bool operator!=(const MD5Code& other) const { return !(*this == other); }
};

static_assert(sizeof(MD5Code) == 16, "MD5Code is the four state words");

// A digest taken in steps: Update any number of times, then Final once. Gives
// the same code as Compute over the concatenated bytes. Not thread-safe; one
// owner per object.
class MD5
{
public:
    MD5();

    // Adds length bytes of data; data may be null when length is 0.
    void Update(const void* data, _dword length);
    // Adds the UTF-16 text of name lower-cased (ASCII letters only) with its
    // terminating NUL unit.
    void UpdateLowercaseName(StringPtr name);
    // Finishes the digest into code; the object must not be updated afterwards.
    void Final(MD5Code& code);

    // The digest of one memory block.
    static void Compute(const void* data, _dword length, MD5Code& code);
    // The named checksum: the digest of name lower-cased (ASCII letters only) as
    // UTF-16 with its terminating NUL unit, directly followed by the bytes.
    static void ComputeNamed(StringPtr name, const void* data, _dword length, MD5Code& code);

private:
    enum
    {
        _BLOCK_SIZE  = 64,
        _LENGTH_SLOT = 56,
    };

    void HoldBack(const _byte* data, _dword length);
    void FinishPiece();

    _dword mState[4];
    _qword mTotalBytes;
    _dword mPieceBytes;
    _byte mPiece[_BLOCK_SIZE];
};

}

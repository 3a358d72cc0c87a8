// The MD5 compression function of RFC 1321 and the engine's end-of-data rule.
#include "Source/Common/Hashing/MD5.h"

#include <string.h>

namespace Tessik
{

namespace
{

// The little-endian word i of a 64-byte block (x86 reads unaligned words).
inline _dword BlockWord(const _byte* block, _dword i)
{
    // Copying through memcpy lets block start at any address, as Update passes the caller's data
    // directly.
    _dword word;
    memcpy(&word, block + i * 4, 4);
    return word;
}

inline _dword RotateLeft(_dword x, _dword n)
{
    // n must be from 1 to 31, because a shift by 32 is undefined for a 32-bit word; the steps
    // below use 4 to 23.
    return (x << n) | (x >> (32 - n));
}

// Picks the bits of y where x is 1 and those of z where x is 0, the same as (x & y) | (~x & z)
// with one operation fewer.
#define TESSIK_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// (x & z) | (y & ~z) as a sum: the two halves never share a bit, and the sum
// lets the halves be computed in parallel.
#define TESSIK_MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define TESSIK_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define TESSIK_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// One step: adds the mixed words, block word i and the constant t to a, rotates by s, then adds b.
// It reads the variable block of the surrounding function. Callers shift the roles of a, b, c and
// d from step to step instead of moving values between variables.
#define TESSIK_MD5_STEP(f, a, b, c, d, i, s, t) \
    a += f(b, c, d) + BlockWord(block, i) + t;  \
    a = RotateLeft(a, s) + b;

// Runs the compression function over count consecutive 64-byte blocks.
void ProcessBlocks(_dword state[4], const _byte* block, _dword count)
{
    // The state is held in locals across all blocks and stored once at the end; a count of 0
    // leaves it unchanged.
    _dword a = state[0], b = state[1], c = state[2], d = state[3];
    for (; count > 0; count--, block += 64)
    {
        // The state before the block is added back after the 64 steps, which chains the blocks and
        // keeps the steps from simply being run backwards.
        const _dword aa = a, bb = b, cc = c, dd = d;

        // Four rounds of 16 steps follow. At step k of its round, the block word is k, then (5k +
        // 1), (3k + 5) and 7k, each modulo 16, so every round uses each word once. The order of
        // the steps matters, since each one reads the result of the one before.
        TESSIK_MD5_STEP(TESSIK_MD5_F, a, b, c, d, 0, 7, 0xd76aa478)
        TESSIK_MD5_STEP(TESSIK_MD5_F, d, a, b, c, 1, 12, 0xe8c7b756)
        TESSIK_MD5_STEP(TESSIK_MD5_F, c, d, a, b, 2, 17, 0x242070db)
        TESSIK_MD5_STEP(TESSIK_MD5_F, b, c, d, a, 3, 22, 0xc1bdceee)
        TESSIK_MD5_STEP(TESSIK_MD5_F, a, b, c, d, 4, 7, 0xf57c0faf)
        TESSIK_MD5_STEP(TESSIK_MD5_F, d, a, b, c, 5, 12, 0x4787c62a)
        TESSIK_MD5_STEP(TESSIK_MD5_F, c, d, a, b, 6, 17, 0xa8304613)
        TESSIK_MD5_STEP(TESSIK_MD5_F, b, c, d, a, 7, 22, 0xfd469501)
        TESSIK_MD5_STEP(TESSIK_MD5_F, a, b, c, d, 8, 7, 0x698098d8)
        TESSIK_MD5_STEP(TESSIK_MD5_F, d, a, b, c, 9, 12, 0x8b44f7af)
        TESSIK_MD5_STEP(TESSIK_MD5_F, c, d, a, b, 10, 17, 0xffff5bb1)
        TESSIK_MD5_STEP(TESSIK_MD5_F, b, c, d, a, 11, 22, 0x895cd7be)
        TESSIK_MD5_STEP(TESSIK_MD5_F, a, b, c, d, 12, 7, 0x6b901122)
        TESSIK_MD5_STEP(TESSIK_MD5_F, d, a, b, c, 13, 12, 0xfd987193)
        TESSIK_MD5_STEP(TESSIK_MD5_F, c, d, a, b, 14, 17, 0xa679438e)
        TESSIK_MD5_STEP(TESSIK_MD5_F, b, c, d, a, 15, 22, 0x49b40821)

        TESSIK_MD5_STEP(TESSIK_MD5_G, a, b, c, d, 1, 5, 0xf61e2562)
        TESSIK_MD5_STEP(TESSIK_MD5_G, d, a, b, c, 6, 9, 0xc040b340)
        TESSIK_MD5_STEP(TESSIK_MD5_G, c, d, a, b, 11, 14, 0x265e5a51)
        TESSIK_MD5_STEP(TESSIK_MD5_G, b, c, d, a, 0, 20, 0xe9b6c7aa)
        TESSIK_MD5_STEP(TESSIK_MD5_G, a, b, c, d, 5, 5, 0xd62f105d)
        TESSIK_MD5_STEP(TESSIK_MD5_G, d, a, b, c, 10, 9, 0x02441453)
        TESSIK_MD5_STEP(TESSIK_MD5_G, c, d, a, b, 15, 14, 0xd8a1e681)
        TESSIK_MD5_STEP(TESSIK_MD5_G, b, c, d, a, 4, 20, 0xe7d3fbc8)
        TESSIK_MD5_STEP(TESSIK_MD5_G, a, b, c, d, 9, 5, 0x21e1cde6)
        TESSIK_MD5_STEP(TESSIK_MD5_G, d, a, b, c, 14, 9, 0xc33707d6)
        TESSIK_MD5_STEP(TESSIK_MD5_G, c, d, a, b, 3, 14, 0xf4d50d87)
        TESSIK_MD5_STEP(TESSIK_MD5_G, b, c, d, a, 8, 20, 0x455a14ed)
        TESSIK_MD5_STEP(TESSIK_MD5_G, a, b, c, d, 13, 5, 0xa9e3e905)
        TESSIK_MD5_STEP(TESSIK_MD5_G, d, a, b, c, 2, 9, 0xfcefa3f8)
        TESSIK_MD5_STEP(TESSIK_MD5_G, c, d, a, b, 7, 14, 0x676f02d9)
        TESSIK_MD5_STEP(TESSIK_MD5_G, b, c, d, a, 12, 20, 0x8d2a4c8a)

        TESSIK_MD5_STEP(TESSIK_MD5_H, a, b, c, d, 5, 4, 0xfffa3942)
        TESSIK_MD5_STEP(TESSIK_MD5_H, d, a, b, c, 8, 11, 0x8771f681)
        TESSIK_MD5_STEP(TESSIK_MD5_H, c, d, a, b, 11, 16, 0x6d9d6122)
        TESSIK_MD5_STEP(TESSIK_MD5_H, b, c, d, a, 14, 23, 0xfde5380c)
        TESSIK_MD5_STEP(TESSIK_MD5_H, a, b, c, d, 1, 4, 0xa4beea44)
        TESSIK_MD5_STEP(TESSIK_MD5_H, d, a, b, c, 4, 11, 0x4bdecfa9)
        TESSIK_MD5_STEP(TESSIK_MD5_H, c, d, a, b, 7, 16, 0xf6bb4b60)
        TESSIK_MD5_STEP(TESSIK_MD5_H, b, c, d, a, 10, 23, 0xbebfbc70)
        TESSIK_MD5_STEP(TESSIK_MD5_H, a, b, c, d, 13, 4, 0x289b7ec6)
        TESSIK_MD5_STEP(TESSIK_MD5_H, d, a, b, c, 0, 11, 0xeaa127fa)
        TESSIK_MD5_STEP(TESSIK_MD5_H, c, d, a, b, 3, 16, 0xd4ef3085)
        TESSIK_MD5_STEP(TESSIK_MD5_H, b, c, d, a, 6, 23, 0x04881d05)
        TESSIK_MD5_STEP(TESSIK_MD5_H, a, b, c, d, 9, 4, 0xd9d4d039)
        TESSIK_MD5_STEP(TESSIK_MD5_H, d, a, b, c, 12, 11, 0xe6db99e5)
        TESSIK_MD5_STEP(TESSIK_MD5_H, c, d, a, b, 15, 16, 0x1fa27cf8)
        TESSIK_MD5_STEP(TESSIK_MD5_H, b, c, d, a, 2, 23, 0xc4ac5665)

        TESSIK_MD5_STEP(TESSIK_MD5_I, a, b, c, d, 0, 6, 0xf4292244)
        TESSIK_MD5_STEP(TESSIK_MD5_I, d, a, b, c, 7, 10, 0x432aff97)
        TESSIK_MD5_STEP(TESSIK_MD5_I, c, d, a, b, 14, 15, 0xab9423a7)
        TESSIK_MD5_STEP(TESSIK_MD5_I, b, c, d, a, 5, 21, 0xfc93a039)
        TESSIK_MD5_STEP(TESSIK_MD5_I, a, b, c, d, 12, 6, 0x655b59c3)
        TESSIK_MD5_STEP(TESSIK_MD5_I, d, a, b, c, 3, 10, 0x8f0ccc92)
        TESSIK_MD5_STEP(TESSIK_MD5_I, c, d, a, b, 10, 15, 0xffeff47d)
        TESSIK_MD5_STEP(TESSIK_MD5_I, b, c, d, a, 1, 21, 0x85845dd1)
        TESSIK_MD5_STEP(TESSIK_MD5_I, a, b, c, d, 8, 6, 0x6fa87e4f)
        TESSIK_MD5_STEP(TESSIK_MD5_I, d, a, b, c, 15, 10, 0xfe2ce6e0)
        TESSIK_MD5_STEP(TESSIK_MD5_I, c, d, a, b, 6, 15, 0xa3014314)
        TESSIK_MD5_STEP(TESSIK_MD5_I, b, c, d, a, 13, 21, 0x4e0811a1)
        TESSIK_MD5_STEP(TESSIK_MD5_I, a, b, c, d, 4, 6, 0xf7537e82)
        TESSIK_MD5_STEP(TESSIK_MD5_I, d, a, b, c, 11, 10, 0xbd3af235)
        TESSIK_MD5_STEP(TESSIK_MD5_I, c, d, a, b, 2, 15, 0x2ad7d2bb)
        TESSIK_MD5_STEP(TESSIK_MD5_I, b, c, d, a, 9, 21, 0xeb86d391)

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef TESSIK_MD5_STEP
#undef TESSIK_MD5_F
#undef TESSIK_MD5_G
#undef TESSIK_MD5_H
#undef TESSIK_MD5_I

// Writes the message length in bits, little-endian, into the last 8 bytes of a
// 64-byte block.
void WriteBitLength(_byte* block, _qword bytes)
{
    // The length counts modulo 2^64 bits. For 3 bytes it is 24, so block[56] becomes 0x18 and the
    // seven bytes after it 0.
    const _qword bits = bytes << 3;
    for (_dword i = 0; i < 8; i++)
        block[56 + i] = (_byte) (bits >> (i * 8));
}

}

MD5::MD5() : mTotalBytes(0), mPieceBytes(0)
{
    mState[0] = 0x67452301;
    mState[1] = 0xefcdab89;
    mState[2] = 0x98badcfe;
    mState[3] = 0x10325476;
}

// Between calls mPiece holds the last 0 to 64 bytes, and it is empty only while no data has come.
// After 100 bytes one block is processed and 36 bytes are held; 28 more fill the piece to 64,
// which still waits; the next byte causes it to be processed.
void MD5::Update(const void* data, _dword length)
{
    const _byte* bytes = (const _byte*) data;
    // Counts the held bytes too, as the length written at the end is that of the whole message.
    mTotalBytes += length;

    // A block is processed only once more bytes are known to follow it: the last
    // piece (up to a whole block) must stay for Final's end-of-data rule.
    if (mPieceBytes > 0)
    {
        if (mPieceBytes + length <= _BLOCK_SIZE)
        {
            HoldBack(bytes, length);
            return;
        }
        // Is 0 when the piece is already a whole block. At least one byte of data remains after
        // the fill, so the block completed here is not the last one.
        const _dword fill = _BLOCK_SIZE - mPieceBytes;
        HoldBack(bytes, fill);
        ProcessBlocks(mState, mPiece, 1);
        mPieceBytes = 0;
        bytes += fill;
        length -= fill;
    }
    if (length > _BLOCK_SIZE)
    {
        // The - 1 keeps a whole last block back: 128 bytes give 1 block and leave 64, while 129
        // give 2 and leave 1.
        const _dword blocks = (length - 1) / _BLOCK_SIZE;
        ProcessBlocks(mState, bytes, blocks);
        bytes += blocks * _BLOCK_SIZE;
        length -= blocks * _BLOCK_SIZE;
    }
    // At most 64 bytes are left and the piece is empty here, so they fit.
    HoldBack(bytes, length);
}

void MD5::UpdateLowercaseName(StringPtr name)
{
    const _char* text = name;
    _char unit;
    // The test comes after the update so that the NUL is digested as well: "Ab" adds the six bytes
    // 61 00 62 00 00 00. This also marks where the name ends and the data of ComputeNamed begins.
    do
    {
        unit = StringQuery::ToLower(*text++);
        Update(&unit, sizeof(unit));
    } while (unit != 0);
}

void MD5::Final(MD5Code& code)
{
    // Must run before the state is read, as it processes the held bytes. It changes the state, so
    // a second call would give another code.
    FinishPiece();
    code.mA = mState[0];
    code.mB = mState[1];
    code.mC = mState[2];
    code.mD = mState[3];
}

void MD5::Compute(const void* data, _dword length, MD5Code& code)
{
    MD5 md5;
    md5.Update(data, length);
    md5.Final(code);
}

void MD5::ComputeNamed(StringPtr name, const void* data, _dword length, MD5Code& code)
{
    MD5 md5;
    // The name has to go in before the data; the other order gives a different digest.
    md5.UpdateLowercaseName(name);
    md5.Update(data, length);
    md5.Final(code);
}

void MD5::HoldBack(const _byte* data, _dword length)
{
    // Also keeps a null data pointer, allowed with length 0, away from memcpy. Callers make sure
    // that the held bytes and length together do not exceed _BLOCK_SIZE.
    if (length == 0)
        return;
    memcpy(mPiece + mPieceBytes, data, length);
    mPieceBytes += length;
}

// The end-of-data rule: a whole last block gets no padding; up to 56 bytes get
// 0x80, zeros and the bit length in one block (at exactly 56 the length covers
// the 0x80 byte); 57 to 63 bytes spill the length into a block of its own.
void MD5::FinishPiece()
{
    // Must be tested first: with 64 bytes held, the 0x80 below would land behind the end of
    // mPiece.
    if (mPieceBytes == _BLOCK_SIZE)
    {
        ProcessBlocks(mState, mPiece, 1);
        return;
    }
    // Empty data takes this path too, giving one block of 0x80 and zeros with a bit length of 0.
    mPiece[mPieceBytes] = 0x80;
    memset(mPiece + mPieceBytes + 1, 0, _BLOCK_SIZE - mPieceBytes - 1);
    // Strictly greater, so 56 bytes stay in one block: for a message of 56 bytes the length is 448
    // bits, 0x1C0, and its low byte 0xC0 replaces the 0x80. Changing this to >= would alter such
    // digests.
    if (mPieceBytes > _LENGTH_SLOT)
    {
        ProcessBlocks(mState, mPiece, 1);
        // Clearing 56 bytes is enough, because WriteBitLength overwrites the other 8. The 0x80 is
        // already in the block before and is not repeated.
        memset(mPiece, 0, _LENGTH_SLOT);
    }
    WriteBitLength(mPiece, mTotalBytes);
    ProcessBlocks(mState, mPiece, 1);
}

}

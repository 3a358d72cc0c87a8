// The engine digest against RFC 1321, and its end-of-data rule against a plain
// reference written here from the rule: a last piece of exactly 56 bytes gets
// the bit length over its 0x80 byte, a whole last block gets no padding block.
#include "Source/Common/Hashing/MD5.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

using Tessik::MD5;
using Tessik::MD5Code;

namespace Tessik
{
// Failure messages show a code as its four words.
void PrintTo(const MD5Code& code, std::ostream* out)
{
    // Four words of eight digits, three blanks and two braces make 37 characters, so 48 leaves
    // room for the terminator.
    char text[48];
    snprintf(text, sizeof(text), "{%08x %08x %08x %08x}", code.mA, code.mB, code.mC, code.mD);
    *out << text;
}
}

namespace
{

typedef std::vector<unsigned char> Bytes;

// A plain, loop-driven MD5 compression over a message that is already padded
// to whole 64-byte blocks; constants taken from the sine as RFC 1321 defines.
class ReferenceMD5
{
public:
    // Runs each whole block through Compress and drops any remainder, so callers must pad first.
    // Both padding functions return a multiple of 64 bytes. A message of 64 bytes passed through
    // PadAsEngine comes back unpadded and is compressed exactly once.
    static MD5Code OverPaddedMessage(const Bytes& message)
    {
        // The chaining state must start from these values for every message; Compress then updates
        // it in place, block after block.
        unsigned int state[4] = { 0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476 };
        for (size_t offset = 0; offset + 64 <= message.size(); offset += 64)
            Compress(state, &message[offset]);
        MD5Code code;
        code.mA = state[0];
        code.mB = state[1];
        code.mC = state[2];
        code.mD = state[3];
        return code;
    }

    // RFC 1321 padding: 0x80, zeros to 56 mod 64, then the 64-bit bit length.
    static Bytes PadAsRfc(const Bytes& data)
    {
        Bytes message = data;
        message.push_back(0x80);
        // The 0x80 byte is already counted here. 55 bytes become 56 and need no zeros, giving one
        // block; 56 bytes become 57, are filled up to 120 and end as two blocks.
        while (message.size() % 64 != 56)
            message.push_back(0);
        // The length is taken from the unpadded data, since message has grown by now.
        AppendBitLength(message, data.size());
        return message;
    }

    // The engine's padding, spelt out: the last piece (a whole block when the
    // length is a non-zero multiple of 64) decides what follows.
    static Bytes PadAsEngine(const Bytes& data)
    {
        // Only the remainder matters, because every earlier block is compressed unchanged. Empty
        // data keeps piece at 0 and falls through to the RFC padding, while 128 bytes turn from 0
        // into 64.
        size_t piece = data.size() % 64;
        if (piece == 0 && !data.empty())
            piece = 64;
        if (piece == 64)
            return data;
        Bytes message = data;
        // 56 bytes plus the 8 length bytes fill one block exactly, so no 0x80 marker is present at
        // all. RFC padding would produce two blocks for the same data.
        if (piece == 56)
        {
            AppendBitLength(message, data.size());
            return message;
        }
        return PadAsRfc(data);
    }

private:
    // Appends eight bytes, lowest first. For 56 bytes the count is 448 or 0x1C0, so the bytes are
    // C0 01 followed by six zeros.
    static void AppendBitLength(Bytes& message, size_t bytes)
    {
        // Widening before the multiplication keeps the count from wrapping at 512 MB where size_t
        // has 32 bits.
        unsigned long long bits = (unsigned long long) bytes * 8;
        for (int i = 0; i < 8; i++)
            message.push_back((unsigned char) (bits >> (8 * i)));
    }

    // n must stay between 1 and 31, because a shift by 32 is undefined; the shift table holds 4 to
    // 23. The operand is unsigned so that the right shift brings in zeros.
    static unsigned int Rotate(unsigned int x, int n) { return (x << n) | (x >> (32 - n)); }

    static void Compress(unsigned int state[4], const unsigned char* block)
    {
        static const int shifts[4][4] = { { 7, 12, 17, 22 }, { 5, 9, 14, 20 }, { 4, 11, 16, 23 }, { 6, 10, 15, 21 } };
        unsigned int words[16];
        // Words are read as little-endian whatever the host's byte order or the block's alignment.
        // The top byte is cast first because shifting a promoted int by 24 could reach its sign
        // bit.
        for (int i = 0; i < 16; i++)
            words[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) | ((unsigned int) block[i * 4 + 3] << 24);
        unsigned int a = state[0], b = state[1], c = state[2], d = state[3];
        for (int i = 0; i < 64; i++)
        {
            unsigned int f;
            int g;
            int round = i / 16;
            // Each round picks its mixing function and visits all 16 words in its own order: step
            // 16 starts at word 1, step 32 at word 5 and step 48 at word 0.
            if (round == 0) { f = (b & c) | (~b & d); g = i; }
            else if (round == 1) { f = (d & b) | (~d & c); g = (5 * i + 1) % 16; }
            else if (round == 2) { f = b ^ c ^ d; g = (3 * i + 5) % 16; }
            else { f = c ^ (b | ~d); g = (7 * i) % 16; }
            // The angle is i + 1 in radians. Step 0 gives 0.8414709848 * 2^32, cut to 0xd76aa478.
            // The sine of a non-zero integer stays below 1 in size, so the product fits 32 bits.
            unsigned int k = (unsigned int) (unsigned long long) (fabs(sin((double) (i + 1))) * 4294967296.0);
            // This must be computed before the registers shift below, as it uses the old a. The
            // sums are meant to wrap modulo 2^32.
            unsigned int rotated = Rotate(a + f + k + words[g], shifts[round][i % 4]);
            a = d;
            d = c;
            c = b;
            b = b + rotated;
        }
        // The block's result is added to the incoming state, not stored over it, which chains the
        // blocks together.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
    }
};

// The digest bytes in their natural order (A, B, C, D, each little-endian), as
// RFC 1321 prints them.
std::string DigestHex(const MD5Code& code)
{
    const unsigned int words[4] = { code.mA, code.mB, code.mC, code.mD };
    char text[33];
    // Byte i comes from word i / 4, lowest byte first. Each call writes two digits and a
    // terminator that the next call overwrites; the last terminator lands in text[32].
    for (int i = 0; i < 16; i++)
        snprintf(text + i * 2, 3, "%02x", (words[i / 4] >> (8 * (i % 4))) & 0xff);
    return text;
}

// Gives 3, 10, 17 and so on modulo 256. As 7 is odd, the values repeat only after 256 bytes, so
// swapped or skipped blocks within that span change the digest.
Bytes Pattern(size_t length)
{
    Bytes data(length);
    for (size_t i = 0; i < length; i++)
        data[i] = (unsigned char) (i * 7 + 3);
    return data;
}

MD5Code EngineDigest(const Bytes& data)
{
    MD5Code code;
    // An empty vector has no element 0 to take the address of, so null goes with length 0.
    MD5::Compute(data.empty() ? _null : &data[0], (_dword) data.size(), code);
    return code;
}

// True for 56, 64, 120 and 128, false for 0: empty data is padded the RFC way.
bool IsTailCase(size_t length)
{
    return length % 64 == 56 || (length > 0 && length % 64 == 0);
}

}

TEST(MD5Test, RfcSuiteMessagesGiveTheRfcDigests)
{
    struct Case { const char* message; const char* digest; };
    // None of these lengths (0, 1, 3, 14, 26, 62 and 80) is a tail case, so the engine must match
    // the RFC on all of them.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
          "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases)
    {
        MD5Code code;
        MD5::Compute(c.message, (_dword) strlen(c.message), code);
        EXPECT_EQ(c.digest, DigestHex(code)) << "message \"" << c.message << "\"";
    }
}

TEST(MD5Test, ReferenceAgreesWithRfcSuite)
{
    // Anchors the reference to a published digest, so that agreement with it in the length test
    // carries weight.
    const char* message = "message digest";
    Bytes data(message, message + strlen(message));
    EXPECT_EQ("f96b697d7cb7938d525a2f31aaf161d0", DigestHex(ReferenceMD5::OverPaddedMessage(ReferenceMD5::PadAsRfc(data))));
}

TEST(MD5Test, LengthsAroundTheBlockEnd)
{
    // Lengths without a tail case equal RFC 1321; 56 + 64k (k >= 0) and 64k
    // (k >= 1) follow the engine rule and differ from it.
    const size_t lengths[] = { 0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128, 129, 184, 192, 1000, 1024 };
    for (size_t length : lengths)
    {
        const Bytes data = Pattern(length);
        const MD5Code engine = EngineDigest(data);
        const MD5Code rfc = ReferenceMD5::OverPaddedMessage(ReferenceMD5::PadAsRfc(data));
        EXPECT_EQ(ReferenceMD5::OverPaddedMessage(ReferenceMD5::PadAsEngine(data)), engine) << "length " << length;
        // The inequality matters too: without it, an engine and a PadAsEngine that both used RFC
        // padding would pass at 56 or 64.
        if (IsTailCase(length))
            EXPECT_NE(rfc, engine) << "length " << length;
        else
            EXPECT_EQ(rfc, engine) << "length " << length;
    }
}

TEST(MD5Test, TailCasesArePinned)
{
    // Stored digests depend on these values (pattern bytes i * 7 + 3).
    struct Case { size_t length; const char* digest; };
    const Case cases[] = {
        { 55, "52c0e574e1198de5fe3f8f11440dcb1b" },
        { 56, "30e31e588d28a25fdbe827c7d37aa308" },
        { 57, "1c805dd236c35cab25fcb1bc73802c51" },
        { 63, "a62f6d59e837867693f042f5b8f5a236" },
        { 64, "e678b993c264cff5c1b03716c3ccb651" },
        { 65, "70bd662e7aefbda85a0f7244167b7897" },
        { 120, "74a2f863f34aa0b7b01e4a82a27509f8" },
        { 128, "3cdac8c25454c489ae49f8a7cd0ce764" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.digest, DigestHex(EngineDigest(Pattern(c.length)))) << "length " << c.length;
}

TEST(MD5Test, StepwiseUpdatesEqualOneBlock)
{
    const size_t lengths[] = { 0, 56, 63, 64, 65, 120, 128, 300 };
    // The steps fall short of, meet and overshoot a block, so buffered bytes are joined in
    // different ways. Length 0 calls Final with no Update before it.
    const size_t steps[] = { 1, 7, 56, 63, 64, 65 };
    for (size_t length : lengths)
        for (size_t step : steps)
        {
            const Bytes data = Pattern(length);
            MD5 md5;
            // The last piece is cut to what is left: 65 bytes in steps of 7 are nine pieces of 7
            // and one of 2.
            for (size_t offset = 0; offset < length; offset += step)
                md5.Update(&data[offset], (_dword) (length - offset < step ? length - offset : step));
            MD5Code code;
            md5.Final(code);
            EXPECT_EQ(EngineDigest(data), code) << "length " << length << " step " << step;
        }
}

TEST(MD5Test, NamedChecksumTakesLowercaseNameWithTerminator)
{
    const Bytes content = Pattern(100);
    Bytes block;
    // Writes each character as two little-endian bytes and leaves only after the terminator is
    // stored. The name takes 18 bytes, and with the content the block has 118, which is no tail
    // case.
    for (const char* p = "data.bin"; ; p++)
    {
        block.push_back((unsigned char) *p);
        block.push_back(0);
        if (*p == 0)
            break;
    }
    block.insert(block.end(), content.begin(), content.end());

    MD5Code named;
    MD5::ComputeNamed(L"Data.BIN", &content[0], (_dword) content.size(), named);
    EXPECT_EQ(EngineDigest(block), named);
}

TEST(MD5Test, TextFormIsReversedDigest)
{
    MD5Code empty;
    MD5::Compute(_null, 0, empty);
    // The words are printed from mD down to mA, each as a plain number. mA is 0xd98c1dd4 here and
    // ends the text, though the digest bytes begin d4 1d 8c d9.
    EXPECT_TRUE(empty.ToString() == L"7e42f8ec980980e904b2008fd98c1dd4");
    EXPECT_EQ(empty, MD5Code::Parse(L"7e42f8ec980980e904b2008fd98c1dd4"));
    const Tessik::String text = empty.ToString();
    EXPECT_TRUE(MD5Code::Parse(text.Text()).ToString() == text.Text());
}

TEST(MD5Test, ParseReadsGroupsFromTheEnd)
{
    struct Case { const _char* text; _dword a, b, c, d; };
    // Every eight digits counted from the end fill one word, beginning with mA. Nine digits leave
    // the leading 1 for mB, digits beyond 32 are ignored, and absent groups are zero.
    const Case cases[] = {
        { L"0000000a", 10, 0, 0, 0 },
        { L"1f", 0x1f, 0, 0, 0 },
        { L"123456789", 0x23456789, 1, 0, 0 },
        { L"00000004000000030000000200000001", 1, 2, 3, 4 },
        { L"ff00000004000000030000000200000001", 1, 2, 3, 4 },
        { L"", 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        const MD5Code code = MD5Code::Parse(c.text);
        EXPECT_EQ(c.a, code.mA);
        EXPECT_EQ(c.b, code.mB);
        EXPECT_EQ(c.c, code.mC);
        EXPECT_EQ(c.d, code.mD);
    }
}

TEST(MD5Test, CodesCompareByAllFourWords)
{
    MD5Code a = MD5Code::Parse(L"00000004000000030000000200000001");
    MD5Code b = a;
    EXPECT_TRUE(a == b);
    // mD was parsed as 4, so the codes now differ in the last word alone and a comparison that
    // stopped early would miss it.
    b.mD = 5;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == b);
}

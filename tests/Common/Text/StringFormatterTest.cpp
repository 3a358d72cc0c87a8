/*
 * Checks the text helpers by comparing their results with literal expected strings. Table-driven
 * tests build their results inside a local Case array and compare them in one loop, while tests of
 * fixed buffers call the helper directly and then read the buffer. The calls share no state, so
 * the tests can run in any order. A size passed with a destination counts characters and includes
 * the terminator.
 */
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include <gtest/gtest.h>

using Tessik::String;
using Tessik::StringFormatter;

TEST(StringFormatter, WideFormatConversions)
{
    // In these wide formats %s takes wide text and %S narrow text, the Microsoft meaning. A
    // precision on an integer pads with zeros: %.8x turns 0xABC into 00000abc. 4000000000 lies
    // above the signed 32-bit range, so it shows that %u stays unsigned.
    struct Case { String mResult; const _char* mExpected; } cases[] = {
        { StringFormatter::FormatString(L"[%s]", L"wide"), L"[wide]" },
        { StringFormatter::FormatString(L"%S", "narrow"), L"narrow" },
        { StringFormatter::FormatString(L"%.8x|%X|%u", 0xABCu, 0xABCu, 4000000000u), L"00000abc|ABC|4000000000" },
        { StringFormatter::FormatString(L"%.3d:%.2d:%.4d", 1, 2, 3), L"001:02:0003" },
        { StringFormatter::FormatString(L"%c%c", L'x', L'y'), L"xy" },
        { StringFormatter::FormatString(L"%4.2f", 3.14159), L"3.14" },
        { StringFormatter::FormatString1(L"%d", 7), L"7" },
        { StringFormatter::FormatString3(L"%d-%d-%d", 1, 2, 3), L"1-2-3" },
        { StringFormatter::LongToString(-12), L"-12" },
        { StringFormatter::DwordToHexString(0x1F), L"0000001f" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.mExpected, (const _char*) c.mResult);
}

TEST(StringFormatter, FormatBufferAlwaysTerminates)
{
    // Eight characters of room hold seven of the ten digits plus the terminator, and the returned
    // length counts the seven.
    _char buffer[8];
    Tessik::StringPtr result = StringFormatter::FormatBuffer(buffer, 8, L"%s", L"0123456789");
    EXPECT_EQ(7u, result.Length());
    EXPECT_STREQ(L"0123456", buffer);
}

TEST(StringFormatter, BytesAndTimes)
{
    // The unit changes at 1000, not at 1024. 1023999 / 1024 is 999.999, still KB and rounded to
    // 1000.00; one byte more is exactly 1000 KB and becomes 1000 / 1024 = 0.98 MB. The GB row does
    // the same with 1000 MB.
    struct Case { _qword mBytes; const _char* mExpected; } cases[] = {
        { 1023999, L"1000.00 KB" }, { 1024000, L"0.98 MB" }, { 1048576000, L"0.98 GB" }, { 0, L"0.00 KB" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.mExpected, (const _char*) StringFormatter::FormatBytes(c.mBytes));
    // Times are in milliseconds: 3723000 is 3600 + 120 + 3 seconds. A started second is cut off,
    // not rounded up, so 999 shows as zero.
    EXPECT_STREQ(L"001:02:03", (const _char*) StringFormatter::FormatTime(3723000));
    EXPECT_STREQ(L"000:00:00", (const _char*) StringFormatter::FormatTime(999));
}

TEST(StringFormatter, CopyStringNeverPassesTheDestination)
{
    _char destination[4];
    // A count of -1 asks for the whole source. The result is the number of characters copied
    // without the terminator, here 4 - 1 = 3.
    EXPECT_EQ(3u, StringFormatter::CopyString(L"abcdef", (_dword) -1, destination, 4));
    EXPECT_STREQ(L"abc", destination);
    EXPECT_EQ(2u, StringFormatter::CopyString(L"abcdef", 2, destination, 4));
    EXPECT_STREQ(L"ab", destination);
    // A null source still writes the terminator; otherwise "ab" from the previous call would
    // remain in the buffer.
    EXPECT_EQ(0u, StringFormatter::CopyString(_null, (_dword) -1, destination, 4));
    EXPECT_STREQ(L"", destination);
}

TEST(StringFormatter, SplitDropsEmptyPieces)
{
    Tessik::Array<String> pieces;
    // The cuts give seven pieces: two empty ones, " a ", "b", an empty one, two blanks and "c".
    // Trimming comes before the test for emptiness, so the piece of blanks is dropped too and
    // three remain.
    StringFormatter::SplitString(L";; a ;b;;  ;c", pieces, L";", L" ");
    ASSERT_EQ(3u, pieces.Number());
    EXPECT_STREQ(L"a", (const _char*) pieces[0]);
    EXPECT_STREQ(L"b", (const _char*) pieces[1]);
    EXPECT_STREQ(L"c", (const _char*) pieces[2]);

    Tessik::Array<String> untrimmed;
    StringFormatter::SplitString(L"x y|z", untrimmed, L"|", _null);
    ASSERT_EQ(2u, untrimmed.Number());
    EXPECT_STREQ(L"x y", (const _char*) untrimmed[0]);
}

TEST(StringFormatter, CodePageConversionBounds)
{
    _char wide[4];
    StringFormatter::AnsiToUnicode("abcdef", wide, 4);
    EXPECT_STREQ(L"abc", wide);
    // With a null destination the function allocates the result, and the caller must release it
    // with Memory::Free. The expected text needs a code page that maps byte 0xE9 to U+00E9, as
    // Windows-1252 does.
    _char* allocated = StringFormatter::AnsiToUnicode("caf\xe9", _null, 0);
    EXPECT_STREQ(L"caf\u00e9", allocated);
    Tessik::Memory::Free(allocated);

    char narrow[3];
    StringFormatter::UnicodeToAnsi(L"xyz", narrow, 3);
    EXPECT_STREQ("xy", narrow);
    _char bytes[8];
    // The source length is given in bytes, so only the two bytes before the embedded zero are
    // converted, and the result is still terminated.
    StringFormatter::AnsiToUnicodeBytes("ab\0cd", 2, bytes, 8);
    EXPECT_STREQ(L"ab", bytes);
}

TEST(StringFormatter, PathPieces)
{
    // For GetFileName the second argument keeps the extension and the third keeps the directory.
    // Only the last extension goes (file.tar.gz gives file.tar), a dot in a directory name does
    // not count, and slash, backslash and colon each end the directory part. GetFilePath with 0
    // instead of 1 goes one directory further up.
    struct Case { String mResult; const _char* mExpected; } cases[] = {
        { StringFormatter::GetFileName(L"C:\\dir\\file.tar.gz", 0, 0), L"file.tar" },
        { StringFormatter::GetFileName(L"C:\\dir\\file.tar.gz", 1, 0), L"file.tar.gz" },
        { StringFormatter::GetFileName(L"dir.x2\\file", 0, 0), L"file" },
        { StringFormatter::GetFileName(L"a/b.c", 0, 0), L"b" },
        { StringFormatter::GetFileName(L"c:x.y", 0, 0), L"x" },
        { StringFormatter::GetFileName(L"dir\\x.y", 0, 1), L"dir\\x" },
        { StringFormatter::GetFilePath(L"a\\b\\c.txt", 1), L"a\\b" },
        { StringFormatter::GetFilePath(L"a\\b\\c.txt", 0), L"a" },
        { StringFormatter::GetFilePath(L"a/b/c", 1), L"a/b" },
        { StringFormatter::GetFilePath(L"name", 1), L"" },
        { StringFormatter::GetExtension(L"a.b\\c"), L"b\\c" },
        { StringFormatter::GetExtension(L"file.txt"), L"txt" },
        { StringFormatter::GetExtension(L"file"), L"" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.mExpected, (const _char*) c.mResult);

    // Two leading backslashes or a drive letter make a path absolute; a digit before the colon or
    // a single backslash does not.
    EXPECT_TRUE(StringFormatter::IsAbsolutePath(L"\\\\server\\x"));
    EXPECT_TRUE(StringFormatter::IsAbsolutePath(L"c:\\x"));
    EXPECT_FALSE(StringFormatter::IsAbsolutePath(L"1:\\x"));
    EXPECT_FALSE(StringFormatter::IsAbsolutePath(L"\\"));
    EXPECT_FALSE(StringFormatter::IsAbsolutePath(L"dir\\x"));
}

TEST(StringFormatter, NumberConversions)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that is no
    // digit, so text without a leading number gives 0.
    EXPECT_EQ(-42, StringFormatter::StringToLong(L"  -42abc"));
    EXPECT_EQ(17, StringFormatter::StringToLong(L"+17"));
    EXPECT_EQ(0, StringFormatter::StringToLong(L"x1"));
    // Values too large for the type wrap instead of saturating: 65836 - 65536 = 300, and 32768
    // becomes -32768.
    EXPECT_EQ(300, StringFormatter::StringToShort(L"65836"));
    EXPECT_EQ(-32768, StringFormatter::StringToShort(L"32768"));
    EXPECT_EQ(-1, StringFormatter::StringToTiny(L"255"));
    EXPECT_FLOAT_EQ(1.025f, StringFormatter::StringToFloat(L"1.025"));
    // The 0x prefix is optional, both letter cases count as digits, and the z ends the number.
    EXPECT_EQ(0xDEADBEEFu, StringFormatter::HexStringToDword(L"0xDEADbeefz"));
    EXPECT_EQ(0x1Fu, StringFormatter::HexStringToDword(L"1f"));
}

/*
 * Checks the owning String and the non-owning StringPtr, which answer the same kind of queries.
 * Tests of ownership look at Capacity and at the address of the text to tell a reused buffer from
 * a new one; the others compare contents only. Capacity counts characters with the terminator and
 * is 0 for a string that owns no buffer. Several tests change one string step by step, so the
 * order of their statements matters.
 */
#include "Source/Common/Text/String.h"

#include <gtest/gtest.h>

using Tessik::String;
using Tessik::StringPtr;

namespace
{

// The index queries return this when nothing is found; as the largest _dword it cannot be mistaken
// for a real position.
const _dword _NOT_FOUND = (_dword) -1;

}

TEST(String, EmptyStringsShareTheConstantTextAndOwnNothing)
{
    // Four ways to become empty: by default, from null, from empty text, and by assignment over a
    // string that owned a buffer.
    String made, fromNull((const _char*) _null), fromEmpty(L""), assigned(L"abc");
    assigned = L"";
    for (const String* text : { &made, &fromNull, &fromEmpty, &assigned })
    {
        EXPECT_EQ(0u, text->Capacity());
        EXPECT_EQ(0u, text->Length());
        // This compares addresses, not contents: an empty string must point at the one shared
        // constant.
        EXPECT_EQ(Tessik::StringQuery::EmptyText(), (const _char*) *text);
    }
}

TEST(String, AllocatesExactlyAndReusesASufficientBuffer)
{
    String text(L"0123456789");
    text.Remove(0, 1);
    const _char* buffer = text;
    // Ten characters and a terminator make 11. Removing one shortens the text but leaves the
    // buffer as it was.
    EXPECT_EQ(11u, text.Capacity());
    text = L"abc";
    EXPECT_EQ(buffer, (const _char*) text);
    EXPECT_EQ(11u, text.Capacity());
    text += L"defghijklmn";
    // 3 + 11 characters and the terminator need 15, more than the 11 at hand, so the append
    // reallocates to exactly that size with no reserve.
    EXPECT_EQ(15u, text.Capacity());
    EXPECT_TRUE(text == L"abcdefghijklmn");
    text = L"";
    // Assigning empty text releases the buffer, unlike assigning a shorter text.
    EXPECT_EQ(0u, text.Capacity());
}

TEST(String, CopyAndPartialConstruction)
{
    String text;
    text.Copy(L"abcdef", 3);
    EXPECT_TRUE(text == L"abc");
    text.Copy(L"abcdef", (_dword) -1);
    EXPECT_TRUE(text == L"abcdef");
    text.Copy(_null, (_dword) -1);
    EXPECT_EQ(0u, text.Capacity());
    // A count of 0 means no characters and not the whole text, while a count past the terminator
    // stops at it.
    EXPECT_TRUE(String(L"abcdef", 0) == L"");
    EXPECT_TRUE(String(L"abc", 10) == L"abc");
    EXPECT_TRUE(String(L"ab") + L"cd" == L"abcd");
}

TEST(String, MovesInsideOneBufferDoNotCorruptOverlappingText)
{
    String text(L"abcdefgh");
    // The tail "efgh" moves left by three onto a range it overlaps, so the move must cope with
    // overlapping source and target.
    text.Remove(1, 3);
    EXPECT_TRUE(text == L"aefgh");
    // The buffer holds nine characters: 7 and then 8 characters plus the terminator still fit, and
    // the text has to move right over itself.
    text.Prepend(L"xy");
    EXPECT_TRUE(text == L"xyaefgh");
    text.Prepend(L'0');
    EXPECT_TRUE(text == L"0xyaefgh");
    // The buffer has room again after a removal: the prepend moves in place.
    text.Remove(0, 4);
    const _char* buffer = text;
    text.Prepend(L"12");
    EXPECT_EQ(buffer, (const _char*) text);
    EXPECT_TRUE(text == L"12efgh");
}

TEST(String, RemoveOfAnOverlongRangeIsClampedToTheText)
{
    String text(L"abcdef");
    // 2 + 0xFFFFFFFF wraps to 1, so a check on the plain sum of index and count would take this
    // range for a short one.
    text.Remove(2, (_dword) -1);
    EXPECT_TRUE(text == L"ab");
    // An index beyond the end leaves the text unchanged.
    text.Remove(5, 1);
    EXPECT_TRUE(text == L"ab");
}

TEST(String, TrimKeepsTheBuffer)
{
    String text(L" \t x");
    const _dword capacity = text.Capacity();
    // The argument is a set of characters, not a prefix: blank, tab and blank are removed one
    // after the other.
    text.TrimLeft(L" \t");
    EXPECT_TRUE(text == L"x");
    EXPECT_EQ(capacity, text.Capacity());

    String padded(L"--a-b--");
    padded.TrimLeft(L'-');
    padded.TrimRight(L'-');
    EXPECT_TRUE(padded == L"a-b");
    padded.TrimRight(L"ab-");
    EXPECT_EQ(0u, padded.Length());
    // Trimming everything away leaves an empty text that still owns its 7 + 1 characters, whereas
    // assigning L"" would drop them.
    EXPECT_EQ(8u, padded.Capacity());
}

TEST(String, SubStringStaysInsideTheText)
{
    const String abc(L"abc");
    // The rows cover an index past the end, an index exactly at the end, and counts that run over.
    // In the last row 1 + 0xFFFFFFFF wraps to 0, yet the rest of the text must come back.
    struct Case { _dword mIndex, mNumber; const _char* mExpected; } cases[] = {
        { 5, 3, L"" }, { 3, 1, L"" }, { 1, 100, L"bc" }, { 0, 2, L"ab" }, { 1, (_dword) -1, L"bc" },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(abc.SubString(c.mIndex, c.mNumber) == c.mExpected) << c.mIndex << "," << c.mNumber;
}

TEST(String, FormatCutsAt4095Characters)
{
    String small;
    small.Format(L"[%s|%d|%S]", L"wide", 42, "narrow");
    EXPECT_TRUE(small == L"[wide|42|narrow]");

    String big(L"");
    // 500 times ten characters give 5000, well above the limit of 4095.
    for (int i = 0; i < 500; i++)
        big += L"0123456789";
    String formatted;
    formatted.Format(L"%s", (const _char*) big);
    EXPECT_EQ(4095u, formatted.Length());
}

TEST(String, Lowercase)
{
    String text(L"AbC-\u00c4Z");
    text.Lowercase();
    // Only A to Z are lowered; U+00C4 has a lowercase form but stays.
    EXPECT_TRUE(text == L"abc-\u00c4z");
}

TEST(String, Queries)
{
    const String text(L"abcabc");
    const StringPtr pointer(L"abcabc");
    // Six characters and the terminator at two bytes each make 14.
    EXPECT_EQ(14u, text.SizeOfBytes());
    EXPECT_EQ(6u, pointer.Length());
    EXPECT_EQ(1u, text.IndexOf(L'b'));
    EXPECT_EQ(4u, pointer.LastIndexOf(L'b'));
    EXPECT_EQ(_NOT_FOUND, text.IndexOf(L'z'));
    EXPECT_EQ(2u, text.IndexOf(L"ca"));
    EXPECT_EQ(3u, text.LastIndexOf(L"abc"));
    // An empty search text is found at both ends: at 0 from the front and at the length, 6, from
    // the back.
    EXPECT_EQ(0u, text.IndexOf(L""));
    EXPECT_EQ(6u, text.LastIndexOf(L""));
    EXPECT_EQ(_NOT_FOUND, String(L"ab").IndexOf(L"abc"));
    EXPECT_EQ(2u, text.IndexOfNoCase(L"CAB"));
    EXPECT_TRUE(text.EqualsNoCase(L"ABCabc"));
    EXPECT_FALSE(text.EqualsNoCase(L"ABCab"));
    EXPECT_TRUE(String(L" \t\r\n").IsBlank());
    EXPECT_TRUE(String().IsBlank());
    EXPECT_FALSE(String(L" x").IsBlank());
    EXPECT_EQ(_NOT_FOUND, StringPtr(_null).IndexOf(L'a'));
}

TEST(String, OrderIsByUnsignedCodeUnits)
{
    EXPECT_TRUE(String(L"ab") < L"abc");
    EXPECT_TRUE(String(L"abc") > L"ab");
    // As a signed 16-bit value U+FFFF would be -1 and sort before z; the order has to treat it as
    // 65535.
    EXPECT_TRUE(String(L"z") < L"\uffff");
    EXPECT_TRUE(String(L"a") != L"A");
    EXPECT_FALSE(String(L"a") < L"a");
}

TEST(String, MatchHasNoBacktracking)
{
    // A star skips to the first place where the next pattern character occurs and never tries a
    // later one. In "a.b.txt" it stops at the first dot, then b fails against t, so *.txt does not
    // match although the text ends in it.
    struct Case { const _char* mText; const _char* mPattern; _bool mMatches; } cases[] = {
        { L"abc.txt", L"*.txt", 1 }, { L"abc.txt", L"a?c*", 1 }, { L"abc", L"abc*", 1 },
        { L"ab", L"abc", 0 },        { L"a.b.txt", L"*.txt", 0 }, { L"abc", L"*", 1 },
        { L"", L"*", 1 },            { L"abc", L"ab", 0 },        { L"abc", L"a*c", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.mMatches, String(c.mText).Match(c.mPattern)) << (const wchar_t*) c.mText;
}

TEST(String, HashCodeIgnoresAsciiCase)
{
    // An empty text gives the start value of the hash, while null gives 0, so the two differ.
    EXPECT_EQ(0x7FED7FEDu, String().HashCode());
    EXPECT_EQ(0u, Tessik::StringQuery::HashCode(_null));
    EXPECT_EQ(String(L"abc").HashCode(), String(L"ABC").HashCode());
    EXPECT_EQ(String(L"a").HashCode(), String(L"A").HashCode());
    EXPECT_NE(String(L"abc").HashCode(), String(L"abd").HashCode());
    // One step by hand: u = 'A', r = u ^ (h + r), h = u + 33h + r + 3.
    const _dword r = 0x41u ^ (0xEEEEEEEEu + 0x7FED7FEDu);
    // The letter is folded to uppercase first, hence 0x41 for 'a'. The sum wraps to 0x6EDC6EDB,
    // and the XOR with 0x41 gives 0x6EDC6E9A.
    EXPECT_EQ(r, String(L"a").HashCode());
}

TEST(String, ScanUsesWideStrings)
{
    const String text(L"42 key ff");
    int number = 0;
    _char word[16] = { 0 };
    unsigned hex = 0;
    // The width 15 leaves one of the 16 elements of word for the terminator. The result counts the
    // converted fields.
    EXPECT_EQ(3, text.Scan(L"%d %15s %x", &number, word, &hex));
    EXPECT_EQ(42, number);
    EXPECT_STREQ(L"key", word);
    EXPECT_EQ(0xFFu, hex);
}

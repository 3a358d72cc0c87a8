// The text reader: encodings (with and without byte-order mark, ANSI), line
// breaks, delimiter sets, tokens within a line and line numbers.
#include "Source/Common/Files/TextReader.h"

#include "tests/Support/TestProcess.h"

#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using Tessik::TextReader;

using TestSupport::Text;

namespace
{

// Copies the bytes into memory that the reader allocates, so the source string may go away
// afterwards. For an empty text the copy is left out and the data pointer isn't used.
void Fill(TextReader& reader, const std::string& bytes)
{
    reader.Allocate((_dword) bytes.size());
    if (!bytes.empty())
        memcpy(reader.GetData(), bytes.data(), bytes.size());
}

// The UTF-16 little-endian bytes of text, with the mark in front when asked.
std::string Utf16(const std::wstring& text, bool mark)
{
    std::string bytes = mark ? std::string("\xff\xfe", 2) : std::string();
    for (wchar_t unit : text)
    {
        // The low byte goes first: 'a' is 0x0061 and becomes 61 00.
        bytes += (char) (unit & 0xFF);
        bytes += (char) (unit >> 8);
    }
    return bytes;
}

// Everything that one kind of read yields until it returns 0.
std::vector<std::wstring> ReadAll(TextReader& reader, _bool (TextReader::*read)(Tessik::String&))
{
    // The member pointer lets lines and tokens share one loop. It ends only when the read returns
    // 0, so a read that stopped advancing without failing would hang the test.
    std::vector<std::wstring> pieces;
    Tessik::String piece;
    while ((reader.*read)(piece))
        pieces.push_back(Text(piece));
    return pieces;
}

std::vector<std::wstring> Lines(TextReader& reader)
{
    return ReadAll(reader, &TextReader::ReadLine);
}

std::vector<std::wstring> Tokens(TextReader& reader)
{
    return ReadAll(reader, &TextReader::ReadToken);
}

}

TEST(TextReaderEncoding, TheSameLinesReadFromEveryEncodingAndLineBreak)
{
    // Blank lines and a final line break yield no entries, so all the texts below give the same
    // three lines. The spaces and the bar inside the second line stay, although both are
    // delimiters.
    const std::vector<std::wstring> expected = { L"first line", L"key | value", L"last" };
    const struct
    {
        const char* mName;
        std::string mBytes;
        _dword mEncoding;
    } cases[] = {
        { "UTF-16 with mark, CR LF", Utf16(L"first line\r\nkey | value\r\nlast", true), TextReader::_ENCODING_UTF16 },
        { "UTF-16 with mark, LF", Utf16(L"first line\nkey | value\nlast\n", true), TextReader::_ENCODING_UTF16 },
        { "UTF-16 without mark", Utf16(L"first line\r\n\r\nkey | value\r\nlast\r\n", false), TextReader::_ENCODING_UTF16 },
        { "ANSI, CR LF", "first line\r\nkey | value\r\nlast", TextReader::_ENCODING_ANSI },
        { "ANSI, LF and blank lines", "\n\nfirst line\n\n\nkey | value\nlast\n\n", TextReader::_ENCODING_ANSI },
    };
    for (const auto& each : cases)
    {
        TextReader reader;
        Fill(reader, each.mBytes);
        EXPECT_EQ(expected, Lines(reader)) << each.mName;
        EXPECT_EQ(each.mEncoding, reader.GetEncoding()) << each.mName;
        EXPECT_TRUE(reader.IsEnd()) << each.mName;
    }
}

TEST(TextReaderEncoding, ShortTextsAreRecognisedByTheirFirstUnit)
{
    // Texts with zero bytes need the explicit length, as a string built from a bare literal stops
    // at the first zero. In the last case the mark and "a" take four bytes and the odd fifth is
    // dropped. Its literal is in two parts because 'a' is a hex digit and would otherwise be taken
    // into the \xfe escape.
    const struct
    {
        std::string mBytes;
        std::wstring mToken;
        _dword mEncoding;
    } cases[] = {
        { std::string("a\0b\0c\0", 6), L"abc", TextReader::_ENCODING_UTF16 },
        { "abc", L"abc", TextReader::_ENCODING_ANSI },
        // Two bytes are too short to be told apart from ANSI without a mark.
        { std::string("a\0", 2), L"a", TextReader::_ENCODING_ANSI },
        { std::string("\xff\xfe", 2), L"", TextReader::_ENCODING_UTF16 },
        { std::string("\xff\xfe" "a\0b", 5), L"a", TextReader::_ENCODING_UTF16 },
    };
    for (const auto& each : cases)
    {
        TextReader reader;
        Fill(reader, each.mBytes);
        Tessik::String token;
        // A mark with nothing behind it sets the encoding but yields no token, so the read fails
        // and leaves the string empty.
        EXPECT_EQ(!each.mToken.empty(), reader.ReadToken(token) != 0) << each.mBytes.size();
        EXPECT_EQ(each.mToken, Text(token));
        EXPECT_EQ(each.mEncoding, reader.GetEncoding());
    }
}

TEST(TextReaderEncoding, ANSITextIsConvertedFromTheSystemCodePage)
{
    // The expected letters come from the same system conversion, so the test doesn't assume a
    // particular code page.
    wchar_t wide[4] = {};
    ::MultiByteToWideChar(CP_ACP, 0, "caf\xe9", 4, wide, 4);
    // A token of 3000 characters has to come back in one piece, however the reader divides up the
    // conversion.
    std::string longer(3000, 'x');
    TextReader reader;
    Fill(reader, "caf\xe9 " + longer);
    EXPECT_EQ((std::vector<std::wstring>{ std::wstring(wide, 4), std::wstring(3000, L'x') }), Tokens(reader));
}

TEST(TextReaderLines, TheMarkedTextAThenBHasTwoLinesAndNoThird)
{
    TextReader reader;
    // Ten bytes: the mark, then a, CR, LF and b at two bytes each. CR LF therefore has to count as
    // one break.
    Fill(reader, std::string("\xff\xfe" "a\0\r\0\n\0b\0", 10));
    Tessik::String line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(L"a", Text(line));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(L"b", Text(line));
    EXPECT_FALSE(reader.ReadLine(line));
    // A failed read empties the string rather than leaving "b" in it.
    EXPECT_EQ(L"", Text(line));
}

TEST(TextReaderLines, ALineKeepsEverythingAfterItsLeadingDelimiters)
{
    TextReader reader;
    // The space and semicolon in front are skipped. From the first other character on, delimiters
    // belong to the line until it breaks.
    Fill(reader, " ;version|1.025 | VKManifest\r\nnext");
    EXPECT_EQ((std::vector<std::wstring>{ L"version|1.025 | VKManifest", L"next" }), Lines(reader));
}

TEST(TextReaderTokens, TokensSplitAtEveryDefaultDelimiter)
{
    TextReader reader;
    Fill(reader, "  key = value ,x\r\nb|c;d\te");
    // The equals sign is not in the default set. It becomes a token of its own only because spaces
    // stand on both sides of it.
    EXPECT_EQ((std::vector<std::wstring>{ L"key", L"=", L"value", L"x", L"b", L"c", L"d", L"e" }), Tokens(reader));
}

TEST(TextReaderTokens, AReplacedSetSplitsOnlyThere)
{
    TextReader reader;
    // The set is chosen before the text is loaded and has to survive the loading.
    reader.SetDelimiters(L"|");
    Fill(reader, "user name|some value, with; commas\r\n");
    // The line break ends the second token although it isn't in the set, so no CR or LF hangs on
    // to "commas".
    EXPECT_EQ((std::vector<std::wstring>{ L"user name", L"some value, with; commas" }), Tokens(reader));

    TextReader equals;
    equals.SetDelimiters(L"=");
    Fill(equals, "en_us=English (US)\r\nzh_cn = Chinese\r\n");
    Tessik::String code, name;
    ASSERT_TRUE(equals.ReadToken(code));
    // The first read stops at the equals sign, and this one skips it and takes the rest of the
    // line, including the space that is no delimiter here.
    ASSERT_TRUE(equals.ReadTokenInLine(name));
    EXPECT_EQ(L"en_us", Text(code));
    EXPECT_EQ(L"English (US)", Text(name));
}

TEST(TextReaderTokens, ATokenInLineStopsAtTheLineEndWhereATokenGoesOn)
{
    TextReader reader;
    Fill(reader, "tracelog true\r\nmultishell\r\n");
    Tessik::String token;
    ASSERT_TRUE(reader.ReadToken(token));
    ASSERT_TRUE(reader.ReadTokenInLine(token));
    EXPECT_EQ(L"true", Text(token));
    // The line break is not consumed, so asking again gives the same answer. Only ReadToken,
    // below, crosses to the next line.
    EXPECT_FALSE(reader.ReadTokenInLine(token));
    EXPECT_FALSE(reader.ReadTokenInLine(token)) << "still at the same line end";
    ASSERT_TRUE(reader.ReadToken(token));
    EXPECT_EQ(L"multishell", Text(token));
    EXPECT_FALSE(reader.ReadToken(token));
    EXPECT_EQ(L"", Text(token));
}

TEST(TextReaderEnd, OnlyDelimitersAndLineBreaksLeftIsTheEnd)
{
    TextReader reader;
    Fill(reader, "a ,;\r\n\t \r\n");
    // The letter is still unread here. Once it is taken, what remains is delimiters and breaks
    // only, and that already counts as the end.
    EXPECT_FALSE(reader.IsEnd());
    Tessik::String token;
    ASSERT_TRUE(reader.ReadToken(token));
    EXPECT_TRUE(reader.IsEnd());

    // A reader that was never given a text is at its end from the start.
    TextReader empty;
    EXPECT_TRUE(empty.IsEnd());
    EXPECT_FALSE(empty.ReadLine(token));

    TextReader noDelimiters;
    // Under the default set this text would be at its end at once; with an empty set there is
    // still something to read.
    noDelimiters.SetDelimiters(L"");
    Fill(noDelimiters, "\r\n \r\n");
    EXPECT_FALSE(noDelimiters.IsEnd());
}

TEST(TextReaderLineNumbers, LineNumbersFollowTheCursorThroughTheText)
{
    TextReader reader;
    Fill(reader, "one\r\ntwo three\r\n\r\n\r\nfour\nfive");
    EXPECT_EQ(1u, reader.GetLineNumber());
    const struct
    {
        const wchar_t* mToken;
        _dword mLine;
    } expected[] = { { L"one", 1 }, { L"two", 2 }, { L"three", 2 }, { L"four", 5 }, { L"five", 6 } };
    Tessik::String token;
    for (const auto& each : expected)
    {
        ASSERT_TRUE(reader.ReadToken(token));
        EXPECT_EQ(each.mToken, Text(token));
        EXPECT_EQ(each.mLine, reader.GetLineNumber()) << each.mToken;
    }
}

TEST(TextReaderLineNumbers, LoadingNewTextStartsAtLineOneAgain)
{
    TextReader reader;
    Fill(reader, "a\nb\nc\nd");
    Tessik::String token;
    while (reader.ReadToken(token))
        ;
    // The cursor has reached the last line, so the text loaded next has to reset both the position
    // and the line count. A count carried over would not give 1 after "x".
    EXPECT_EQ(4u, reader.GetLineNumber());
    Fill(reader, "x\ny");
    ASSERT_TRUE(reader.ReadToken(token));
    EXPECT_EQ(1u, reader.GetLineNumber());
    ASSERT_TRUE(reader.ReadToken(token));
    EXPECT_EQ(2u, reader.GetLineNumber());
}

TEST(TextReaderFiles, AFileIsLoadedWholeBeforeItIsRead)
{
    TestSupport::ScratchFolder scratch;
    // There is no mark in front, so LoadFile has to lead to the same recognition of UTF-16 as a
    // filled buffer does.
    const std::string bytes = Utf16(L"language|en_us\r\ntheme|dark\r\n", false);
    scratch.WriteFile(L"ShellConfig.cfg", bytes.data(), (_dword) bytes.size());
    TextReader reader;
    reader.SetDelimiters(L"|");
    ASSERT_TRUE(reader.LoadFile(scratch.Path() + L"\\ShellConfig.cfg"));
    EXPECT_EQ((std::vector<std::wstring>{ L"language", L"en_us", L"theme", L"dark" }), Tokens(reader));
    // A failed load leaves the reader at its end, with nothing to read.
    EXPECT_FALSE(reader.LoadFile(scratch.Path() + L"\\missing.cfg"));
    EXPECT_TRUE(reader.IsEnd());
}

// Reading stays inside its buffer: every entry point of the text reader, the
// byte buffer's reads, the typed-variable parser and the string copies run
// over bytes that end right at a page the process may not touch, so a single
// read past the end faults the test.
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Formats/VariableOperationSet.h"
#include "Source/Common/Text/String.h"
#include "Source/Common/Text/StringFormatter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

using Tessik::ByteBuffer;
using Tessik::String;
using Tessik::TextReader;

namespace
{

// A copy of some bytes whose last byte is the last one before a no-access
// page.
class GuardedBytes
{
public:
    explicit GuardedBytes(const std::string& bytes)
    {
        SYSTEM_INFO system = {};
        ::GetSystemInfo(&system);
        const size_t page = system.dwPageSize;
        const size_t pages = (bytes.size() + page - 1) / page + 1;
        mBase = static_cast<unsigned char*>(::VirtualAlloc(nullptr, pages * page, MEM_COMMIT | MEM_RESERVE,
                                                           PAGE_READWRITE));
        DWORD old = 0;
        EXPECT_TRUE(::VirtualProtect(mBase + (pages - 1) * page, page, PAGE_NOACCESS, &old));
        mData = mBase + (pages - 1) * page - bytes.size();
        memcpy(mData, bytes.data(), bytes.size());
        mSize = bytes.size();
    }

    ~GuardedBytes() { ::VirtualFree(mBase, 0, MEM_RELEASE); }

    const unsigned char* Data() const { return mData; }
    const _char* Units() const { return reinterpret_cast<const _char*>(mData); }
    _dword Size() const { return (_dword) mSize; }

private:
    unsigned char* mBase = nullptr;
    unsigned char* mData = nullptr;
    size_t mSize = 0;
};

// The UTF-16 little-endian bytes of text (wchar_t is one such unit here),
// behind the byte-order mark when asked.
std::string Utf16(const std::wstring& text, bool mark)
{
    const std::string units(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    return (mark ? std::string("\xff\xfe", 2) : std::string()) + units;
}

// Texts without a terminator, each ending in the middle of a field.
struct Case
{
    const char* mWhat;
    std::string mBytes;
    std::vector<std::wstring> mTokens;
};

std::vector<Case> Cases()
{
    const std::string longRun(3000, 'x');
    return {
        { "marked UTF-16 lines", std::string("\xff\xfe\x61\x00\x0d\x00\x0a\x00\x62\x00", 10), { L"a", L"b" } },
        { "unmarked UTF-16 tokens", Utf16(L"key = value,x", false), { L"key", L"=", L"value", L"x" } },
        { "UTF-16 with a last odd byte", Utf16(L"ab|cd", true) + "q", { L"ab", L"cd" } },
        { "UTF-16 ending in delimiters", Utf16(L"ab\r\n;; ", true), { L"ab" } },
        { "ANSI tokens", "one two;three", { L"one", L"two", L"three" } },
        { "ANSI run longer than the stack conversion", "a " + longRun,
          { L"a", std::wstring(longRun.begin(), longRun.end()) } },
    };
}

// Every entry point that takes text, run to the end of the text: the tokens
// each one reads, in order.
typedef std::function<std::vector<std::wstring>(TextReader&)> Reading;

std::vector<std::wstring> Tokens(TextReader& reader)
{
    std::vector<std::wstring> tokens;
    String token;
    while (reader.ReadToken(token))
    {
        tokens.push_back(token.Text());
        reader.GetLineNumber();
    }
    EXPECT_TRUE(reader.IsEnd());
    return tokens;
}

std::vector<std::wstring> TokensInLines(TextReader& reader)
{
    std::vector<std::wstring> tokens;
    String token, line;
    for (int lines = 0; lines < 10 && !reader.IsEnd(); lines++)
    {
        while (reader.ReadTokenInLine(token))
            tokens.push_back(token.Text());
        // Step over the line break to the next line's first token.
        if (reader.ReadToken(token))
            tokens.push_back(token.Text());
    }
    return tokens;
}

std::vector<std::wstring> Lines(TextReader& reader)
{
    std::vector<std::wstring> lines;
    String line;
    while (reader.ReadLine(line))
        lines.push_back(line.Text());
    return lines;
}

// The same text read from an ordinary buffer gives what the guarded one must.
std::vector<std::wstring> ReadOrdinary(const std::string& bytes, const Reading& reading)
{
    TextReader reader;
    reader.Allocate((_dword) bytes.size());
    memcpy(reader.GetData(), bytes.data(), bytes.size());
    return reading(reader);
}

}

TEST(ReadBounds, EveryTextReaderEntryPointStopsAtTheBufferEnd)
{
    const std::vector<std::pair<const char*, Reading>> readings = {
        { "ReadToken", Tokens }, { "ReadTokenInLine", TokensInLines }, { "ReadLine", Lines } };
    for (const Case& c : Cases())
    {
        for (const auto& reading : readings)
        {
            SCOPED_TRACE(std::string(c.mWhat) + ", " + reading.first);
            GuardedBytes guarded(c.mBytes);
            TextReader reader;
            reader.Refer(guarded.Data(), guarded.Size());
            const std::vector<std::wstring> read = reading.second(reader);
            EXPECT_EQ(ReadOrdinary(c.mBytes, reading.second), read);
            EXPECT_FALSE(read.empty());
        }
    }
}

TEST(ReadBounds, TokensOfEveryTextAreTheExpectedOnes)
{
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.mWhat);
        GuardedBytes guarded(c.mBytes);
        TextReader reader;
        reader.Refer(guarded.Data(), guarded.Size());
        EXPECT_EQ(c.mTokens, Tokens(reader));
    }
}

TEST(ReadBounds, TheByteBufferReadsNothingPastItsEnd)
{
    GuardedBytes terminated(Utf16(L"ab", false) + std::string(2, '\0') + Utf16(L"cd", false) + "\x01\x02\x03");
    ByteBuffer buffer;
    buffer.Refer(terminated.Data(), terminated.Size());
    String text;
    ASSERT_TRUE(buffer.ReadString(text));
    EXPECT_STREQ(L"ab", text.Text());
    // "cd" and three bytes: no zero unit before the end.
    EXPECT_FALSE(buffer.ReadString(text));
    _dword value = 0;
    ASSERT_TRUE(buffer.ReadDword(value));
    EXPECT_EQ(0x00640063u, value);
    EXPECT_FALSE(buffer.ReadDword(value));
    EXPECT_EQ(3u, buffer.GetRemaining());
}

TEST(ReadBounds, ATypedVariableFileEndingAtTheBufferEndIsParsed)
{
    for (bool terminatedLine : { true, false })
    {
        SCOPED_TRACE(terminatedLine ? "last line ended" : "last line open");
        const std::wstring text = std::wstring(L"DEF|root|STR\r\nUPD|root|value") + (terminatedLine ? L"\r\n" : L"");
        GuardedBytes guarded(Utf16(text, true));
        Tessik::VariableOperationSet set;
        ASSERT_TRUE(set.Parse(guarded.Data(), guarded.Size()));
        ASSERT_EQ(2u, set.GetOperationNumber());
    }
}

// Copies of n units read those n units only, also from a text that is not
// terminated at all, and stop early at a terminator among them.
TEST(ReadBounds, StringCopiesOfNUnitsReadOnlyThoseUnits)
{
    const GuardedBytes guarded(Utf16(L"abcdef", false));
    const _char* units = guarded.Units();
    struct CopyCase
    {
        _dword mNumber;
        const wchar_t* mExpected;
    };
    // The last n units of the text, which ends at the no-access page.
    for (const CopyCase& c : { CopyCase{ 6, L"abcdef" }, CopyCase{ 3, L"def" }, CopyCase{ 1, L"f" } })
    {
        SCOPED_TRACE(c.mNumber);
        const _char* last = units + 6 - c.mNumber;
        EXPECT_STREQ(c.mExpected, String(last, c.mNumber).Text());
        String copied;
        copied.Copy(last, c.mNumber);
        EXPECT_STREQ(c.mExpected, copied.Text());
        _char buffer[16];
        EXPECT_EQ(c.mNumber, Tessik::StringFormatter::CopyString(last, c.mNumber, buffer, 16));
        EXPECT_STREQ(c.mExpected, buffer);
    }
    // A destination shorter than the count bounds the read as well.
    _char small[4];
    EXPECT_EQ(3u, Tessik::StringFormatter::CopyString(units + 3, 1000, small, 4));
    EXPECT_STREQ(L"def", small);
    // A terminator among the n units ends the copy there.
    const GuardedBytes early(Utf16(L"ab", false) + std::string(2, '\0') + Utf16(L"cd", false));
    EXPECT_STREQ(L"ab", String(early.Units(), 4).Text());
}

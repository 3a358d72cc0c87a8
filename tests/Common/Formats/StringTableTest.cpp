// The string table: its file format (quotes, comments, bad lines, repeated
// keys), exact keys, the empty texts and a reload after Reset.
#include "Source/Common/Files/TextReader.h"
#include "Source/Common/Formats/StringTable.h"

#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using Tessik::StringTable;
using Tessik::TextReader;

namespace
{

// Fills reader with the UTF-16 bytes of text behind a byte-order mark.
void Fill(TextReader& reader, const std::wstring& text)
{
    // One extra unit leaves room for the two-byte mark, not for a closing zero: "AB" takes 2 + 4 =
    // 6 bytes. The copy below counts two bytes per unit, so it relies on wchar_t being 16 bits
    // wide.
    reader.Allocate((_dword) (text.size() + 1) * 2);
    _byte* data = reader.GetData();
    data[0] = 0xFF;
    data[1] = 0xFE;
    ::memcpy(data + 2, text.data(), text.size() * 2);
}

// The text of key, or "<none>" when the table has no entry.
std::wstring TextOf(const StringTable& table, const wchar_t* key)
{
    const StringTable::Entry* entry = table.Find(key);
    return entry != nullptr ? std::wstring(entry->mText) : std::wstring(L"<none>");
}

// How often text was written to the debugger output (trace and error lines both go there).
int Count(const DebugOutputCapture& capture, const std::wstring& text)
{
    // Whole texts are compared, not parts, so an expected report must include its closing "\r\n".
    int count = 0;
    for (const std::wstring& each : capture.Texts())
        count += each == text ? 1 : 0;
    return count;
}

}

TEST(StringTableFile, EachKindOfLineIsReadOrReported)
{
    // One row per line form. Slashes inside a text do not start a comment, doubled outer quotes
    // are stripped, and spaces after the equals sign give an empty text while nothing at all after
    // it is an invalid value. Commented lines are skipped without a report.
    const struct
    {
        const wchar_t* mLine;
        const wchar_t* mKey;
        const wchar_t* mText;
        // Null means that no text containing "[StringTable]" may appear.
        const wchar_t* mReport;
    } cases[] = {
        { L"KEY_A = \"Hello, world\"", L"KEY_A", L"Hello, world", nullptr },
        { L"\tKEY_B\t=\t\"tabs\"  ", L"KEY_B", L"tabs", nullptr },
        { L"K=\"a//b\"", L"K", L"a//b", nullptr },
        { L"UNQUOTED = plain text", L"UNQUOTED", L"plain text", nullptr },
        { L"INNER = \"\"twice\"\"", L"INNER", L"twice", nullptr },
        { L"EQUALS = \"a=b\"", L"EQUALS", L"a=b", nullptr },
        { L"BLANK =   ", L"BLANK", L"", nullptr },
        { L"// COMMENT_A = \"no\"", L"COMMENT_A", L"<none>", nullptr },
        { L"--COMMENT_B = \"no\"", L"--COMMENT_B", L"<none>", nullptr },
        { L"NOVALUE=", L"NOVALUE", L"<none>", L"[StringTable] Invalid value in line(NOVALUE=)\r\n" },
        { L"a line without an equals sign", L"a line without an equals sign", L"<none>",
          L"[StringTable] Invalid line(a line without an equals sign)\r\n" },
    };
    for (const auto& each : cases)
    {
        // A new capture, table and reader for each row keep reports and entries of earlier rows
        // out of the counts.
        DebugOutputCapture capture;
        StringTable table;
        TextReader reader;
        // The good line behind the tested one shows that a bad line is passed over and does not
        // end the load.
        Fill(reader, std::wstring(each.mLine) + L"\r\nAFTER = \"next line\"\r\n");
        // Load succeeds even for the rows with invalid lines; those are visible only through their
        // reports.
        EXPECT_TRUE(table.Load(reader));
        EXPECT_EQ(std::wstring(each.mText), TextOf(table, each.mKey)) << each.mLine;
        EXPECT_EQ(L"next line", TextOf(table, L"AFTER")) << each.mLine;
        // A report is expected twice, once as a trace line and once as an error line.
        if (each.mReport != nullptr)
            EXPECT_EQ(2, Count(capture, each.mReport)) << each.mLine;
        else
            EXPECT_FALSE(capture.ContainsPart(L"[StringTable]")) << each.mLine;
    }
}

TEST(StringTableFile, ARepeatedKeyKeepsItsFirstTextAndIsReported)
{
    DebugOutputCapture capture;
    StringTable table;
    TextReader reader;
    Fill(reader, L"KEY = \"first\"\r\nKEY = \"second\"\r\n");
    table.Load(reader);
    EXPECT_EQ(L"first", TextOf(table, L"KEY"));
    EXPECT_EQ(1u, table.Number());
    // The report names the key and quotes the refused second line without its line break.
    EXPECT_EQ(2, Count(capture, L"[StringTable] Redundancy key(KEY) in line(KEY = \"second\")\r\n"));
}

TEST(StringTableFile, AnANSIFileReadsLikeAUnicodeOne)
{
    StringTable table;
    TextReader reader;
    const char ansi[] = "AP_E_DBError = \"Database error.\"\r\n";
    // The size leaves out the array's closing zero, so the reader holds just the characters of the
    // file, with no mark in front.
    reader.Allocate(sizeof(ansi) - 1);
    ::memcpy(reader.GetData(), ansi, sizeof(ansi) - 1);
    table.Load(reader);
    EXPECT_EQ(L"Database error.", TextOf(table, L"AP_E_DBError"));
}

TEST(StringTableKeys, KeysCompareByExactUnitsAndAreFoundInAnyInsertionOrder)
{
    StringTable table;
    // The order is deliberately unsorted, with "a" beside "A", "M" beside "mm" and an empty key,
    // which is a valid key too.
    const std::vector<std::wstring> keys = { L"M", L"B", L"Z", L"a", L"A", L"mm", L"", L"C" };
    for (const std::wstring& key : keys)
        EXPECT_TRUE(table.Insert(key.c_str(), (L"text of " + key).c_str()));
    // A second insert of a key is refused, and the loop below also checks that Z still has its
    // first text.
    EXPECT_FALSE(table.Insert(L"Z", L"again"));
    for (const std::wstring& key : keys)
        EXPECT_EQ(L"text of " + key, TextOf(table, key.c_str()));
    EXPECT_EQ(L"<none>", TextOf(table, L"z"));
    EXPECT_EQ(L"<none>", TextOf(table, L"b"));
}

TEST(StringTableKeys, LoadStartsAtTheTextsStartAndResetDropsEveryEntry)
{
    StringTable table;
    TextReader first;
    Fill(first, L"OLD = \"old\"\r\nBOTH = \"from the first\"\r\n");
    Tessik::String line;
    // Reading a line first moves the reader past OLD, so OLD is found only if Load goes back to
    // the start.
    ASSERT_TRUE(first.ReadLine(line));
    table.Load(first);
    EXPECT_EQ(L"old", TextOf(table, L"OLD"));
    // A repeated key keeps its first text, so without this Reset the second file could not give
    // BOTH its new text.
    table.Reset();
    EXPECT_EQ(0u, table.Number());
    TextReader second;
    Fill(second, L"NEW = \"new\"\r\nBOTH = \"from the second\"\r\n");
    table.Load(second);
    EXPECT_EQ(L"<none>", TextOf(table, L"OLD"));
    EXPECT_EQ(L"new", TextOf(table, L"NEW"));
    EXPECT_EQ(L"from the second", TextOf(table, L"BOTH"));
}

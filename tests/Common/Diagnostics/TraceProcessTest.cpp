/*
 * Checks the trace output of a whole process by running the fixture program once for each output
 * mode and looking at what it left. Text reaches the tests through the debugger, the log files or
 * a text file in the fixture's folder. The log tests find each file by the end of its name, then
 * compare the content from the byte order mark onwards.
 */
#include "tests/Common/Support/TraceFixtureRun.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace
{

// ReadText keeps the mark as the first character, so the expected texts begin with it.
const wchar_t _BOM = 0xFEFF;

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// Tests the length and some of the separators only; the digits are not looked at.
bool IsUtcTimeTag(const std::wstring& text)
{
    // "[YYYY/MM/DD hh:mm:ss] "
    return text.size() == 22 && text[0] == L'[' && text[5] == L'/' && text[8] == L'/' && text[14] == L':' &&
           text.compare(20, 2, L"] ") == 0;
}

}

TEST(TraceProcessTest, DefaultModeReachesTheDebuggerAndCreatesNoFile)
{
    TraceFixtureRun fixture;
    std::vector<std::wstring> texts;
    ASSERT_EQ(0, fixture.RunUnderDebugger(L"print", texts));
    // The whole text must be equal, so a line handed over in several pieces would not be found.
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), L"[KL] fixture line 7\r\n"));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), L"[KL] fixture error wide\r\n"));
    EXPECT_FALSE(fixture.HasLogFolder());
}

TEST(TraceProcessTest, LogModeWritesTwoStampedUtf16FilesOpenedOnce)
{
    TraceFixtureRun fixture;
    ASSERT_EQ(0, fixture.Run(L"logs"));
    // Switching to the log files twice, and back from the window, kept one pair.
    const std::vector<std::wstring> files = fixture.LogFiles();
    ASSERT_EQ(2u, files.size());
    const std::wstring errorName = fixture.LogFileEndingWith(L" TraceFixture.exe [Error].log");
    const std::wstring traceName = fixture.LogFileEndingWith(L" TraceFixture.exe [Trace].log");
    EXPECT_TRUE(IsStampedName(traceName, L" TraceFixture.exe [Trace].log")) << traceName;
    EXPECT_TRUE(IsStampedName(errorName, L" TraceFixture.exe [Error].log")) << errorName;
    // The stamp "[YYYY-MM-DD hh-mm-ss(mmmm)]" is 27 characters long. Equal stamps show that both
    // names use the same time.
    EXPECT_EQ(traceName.substr(0, 27), errorName.substr(0, 27)); // one start time

    const std::wstring trace = fixture.ReadText(L"Log\\" + traceName);
    // No line end follows the 2047 characters, so the time tag comes directly after them.
    const std::wstring expected = std::wstring(1, _BOM) + L"one\r\ntwo\r\n" + std::wstring(2047, L'x');
    // Stops the test on a short file, because substr throws when its start lies past the end.
    ASSERT_GE(trace.size(), expected.size());
    EXPECT_EQ(expected, trace.substr(0, expected.size()));
    // The remainder must be exactly one tag of 22 characters, so nothing may follow it.
    EXPECT_TRUE(IsUtcTimeTag(trace.substr(expected.size()))) << trace.substr(expected.size());

    const std::wstring error = fixture.ReadText(L"Log\\" + errorName);
    const std::wstring errorStart = std::wstring(1, _BOM) + L"error line\r\n";
    ASSERT_GE(error.size(), errorStart.size());
    EXPECT_EQ(errorStart, error.substr(0, errorStart.size()));
    EXPECT_TRUE(IsUtcTimeTag(error.substr(errorStart.size())));
}

TEST(TraceProcessTest, AssertionGoesToTheErrorLogWithItsCallStackAndTheCallerGoesOn)
{
    TraceFixtureRun fixture;
    ASSERT_EQ(0, fixture.Run(L"assert")); // also: no error box held the process
    const std::wstring error = fixture.ReadText(L"Log\\" + fixture.LogFileEndingWith(L"[Error].log"));
    // The report has to be the first thing in the file, directly after the mark.
    EXPECT_EQ(0u, error.find(std::wstring(1, _BOM) + L"\r\nBuild Date : ")) << error;
    EXPECT_TRUE(Contains(error, L"\r\nAssert Failed : value == 2\r\n")) << error;
    EXPECT_TRUE(Contains(error, L"TraceFixture.cpp:")) << error;
    EXPECT_TRUE(Contains(error, L"\r\nCall stack\r\n")) << error;
    EXPECT_TRUE(Contains(error, L"FailingCheck => ")) << error;
    const std::wstring trace = fixture.ReadText(L"Log\\" + fixture.LogFileEndingWith(L"[Trace].log"));
    // Compared as a whole: the assertion report must not appear in the trace log, and this line
    // shows that the process went on after it.
    EXPECT_EQ(std::wstring(1, _BOM) + L"after the assertion, error box 1\r\n", trace);
}

TEST(TraceProcessTest, ConsoleModeWritesToTheConsole)
{
    TraceFixtureRun fixture;
    // The fixture gets a console of its own instead of sharing the one of the test run.
    ASSERT_EQ(0, fixture.Run(L"console", CREATE_NEW_CONSOLE));
    EXPECT_EQ(L"console line 3", fixture.ReadText(L"console.txt"));
    EXPECT_FALSE(fixture.HasLogFolder());
}

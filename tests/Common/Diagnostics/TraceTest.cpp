/*
 * Checks the Trace functions within the test process, with DebugOutputCapture collecting what
 * reaches the debugger. Mode, size limit, error box flag and message count live in one trace
 * object shared by the tests. Tests that switch the mode therefore restore it through ModeGuard,
 * and message counts are compared with a value read beforehand.
 */
#include "tests/Support/DebugOutputCapture.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceObject.h"
#include "Source/Common/Diagnostics/TraceRegistry.h"

#include <gtest/gtest.h>

#include <string>

using Tessik::Trace;

namespace
{

// Puts the trace back to its default mode whatever a test switched to.
struct ModeGuard
{
    // Runs on every way out of the test, also when a failed ASSERT returns early.
    ~ModeGuard() { Trace::SetMode(Trace::_MODE_DEBUGGER); }
};

Tessik::TraceObject& TraceObject()
{
    return *Tessik::TraceRegistry::GetTrace();
}

bool IsDigits(const std::wstring& text, size_t at, size_t count)
{
    // The length is tested for each position, so a text that is too short gives false instead of a
    // read past its end.
    for (size_t i = at; i < at + count; i++)
        if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

}

TEST(TraceTest, DefaultModeWritesBothOutputsToTheDebugger)
{
    // Holds only while every earlier test in the process has put the mode back.
    ASSERT_EQ((_dword) Trace::_MODE_DEBUGGER, Trace::GetMode());
    DebugOutputCapture capture;
    // In this wide format, %s takes wide text and %S narrow text.
    Trace::Print(L"[KL] line %d %s %S\r\n", 7, L"wide", "narrow");
    Trace::PrintError(L"[RM] error %u\r\n", 12u);
    EXPECT_TRUE(capture.Contains(L"[KL] line 7 wide narrow\r\n"));
    EXPECT_TRUE(capture.Contains(L"[RM] error 12\r\n"));
}

TEST(TraceTest, LongLineIsCutTo2047Characters)
{
    DebugOutputCapture capture;
    const std::wstring line(2100, L'y');
    Trace::Print(L"%s", line.c_str());
    EXPECT_TRUE(capture.Contains(std::wstring(2047, L'y')));
}

TEST(TraceTest, PrintTimeWritesTheUtcTimeTag)
{
    DebugOutputCapture capture;
    Trace::PrintTime();
    Trace::PrintErrorTime();
    // One text for each call: the tag arrives whole.
    ASSERT_EQ(2u, capture.Texts().size());
    for (const std::wstring& text : capture.Texts())
    {
        // "[YYYY/MM/DD hh:mm:ss] "
        ASSERT_EQ(22u, text.size()) << text;
        EXPECT_EQ(L'[', text[0]);
        EXPECT_TRUE(IsDigits(text, 1, 4) && IsDigits(text, 6, 2) && IsDigits(text, 9, 2)) << text;
        EXPECT_TRUE(IsDigits(text, 12, 2) && IsDigits(text, 15, 2) && IsDigits(text, 18, 2)) << text;
        EXPECT_EQ(L"/", text.substr(5, 1));
        EXPECT_EQ(L"] ", text.substr(20));
    }
    // The first 11 characters are the bracket and the date. The time is left out because a second
    // may pass between the two calls.
    EXPECT_EQ(capture.Texts()[0].substr(0, 11), capture.Texts()[1].substr(0, 11));
}

TEST(TraceTest, OtherModesWriteNothingToTheDebugger)
{
    ModeGuard guard;
    // The console mode without a console, and modes that mean "off".
    for (_dword mode : { (_dword) Trace::_MODE_CONSOLE, (_dword) Trace::_MODE_NONE, 99u })
    {
        // Switched before the capture starts, so the capture covers only the two prints.
        Trace::SetMode(mode);
        DebugOutputCapture capture;
        Trace::Print(L"[KL] silent %u\r\n", mode);
        Trace::PrintError(L"[KL] silent error %u\r\n", mode);
        EXPECT_TRUE(capture.Texts().empty()) << "mode " << mode;
        // An unknown value such as 99 is kept as given, not replaced by a known mode.
        EXPECT_EQ(mode, Trace::GetMode());
    }
}

TEST(TraceTest, SetModeResetsTheLogSizeLimitAndEveryLineIsCounted)
{
    ModeGuard guard;
    // Set to a wrong value first, so the next check can tell a real reset from an untouched field.
    // Choosing the mode already in use must reset it too.
    TraceObject().mMaxLogSize = 0;
    Trace::SetMode(Trace::_MODE_DEBUGGER);
    EXPECT_EQ(0xC800000u, TraceObject().mMaxLogSize);

    const _dword before = TraceObject().mMessageCount;
    Trace::Print(L"a\r\n");
    Trace::PrintError(L"b\r\n");
    Trace::SetMode(Trace::_MODE_NONE);
    Trace::Print(L"c\r\n");
    // The third line counts although the mode discards it.
    EXPECT_EQ(before + 3, TraceObject().mMessageCount);
}

TEST(TraceTest, ErrorBoxFlagIsOffByDefaultAndKeepsItsValue)
{
    EXPECT_FALSE(Trace::GetErrorBox());
    Trace::SetErrorBox(_true);
    EXPECT_TRUE(Trace::GetErrorBox());
    EXPECT_EQ(1u, TraceObject().mErrorBox);
    // Switched off again because the flag outlives this test.
    Trace::SetErrorBox(_false);
    EXPECT_FALSE(Trace::GetErrorBox());
}

TEST(TraceTest, NullFormatIsReportedAndWritesNoLine)
{
    DebugOutputCapture capture;
    // Taken after the earlier tests' lines, so only the difference matters: two calls plus the two
    // reports they cause make 4.
    const _dword before = TraceObject().mMessageCount;
    Trace::Print(nullptr);
    Trace::PrintError(nullptr);
    // Two assertion reports from the formatter, no other text.
    ASSERT_EQ(2u, capture.Texts().size());
    for (const std::wstring& text : capture.Texts())
        EXPECT_NE(std::wstring::npos, text.find(L"\r\nAssert Failed : ")) << text;
    EXPECT_EQ(before + 4, TraceObject().mMessageCount); // both calls and both reports
}

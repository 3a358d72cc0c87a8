/*
 * Checks what a failed TESSIK_ASSERT does inside the test process: the report goes to the debug
 * output, the caller continues, and a hook whose address stands in the TessikException variable
 * receives the text. CheckedTwice is the failing caller and RecordingHook stores what it gets in
 * the file's static variables. HexAddress clears that record, so it has to run before the check
 * that should fill it.
 */
#include "tests/Support/DebugOutputCapture.h"
#include "tests/Support/ScopedVariable.h"

#include "Source/Common/Diagnostics/ErrorHook.h"
#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Diagnostics/TraceReport.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace
{

std::wstring sHookReport;
int sHookCalls = 0;
// Its address serves as one that is valid in this process but not executable.
int sDataNotCode = 0;

void RecordingHook(const wchar_t* report)
{
    // Copied into a string, so the test can read the report after the hook has returned.
    sHookReport = report;
    sHookCalls++;
}

std::wstring HexAddress(DWORD_PTR value)
{
    // Eight digits with leading zeros, as in 00401000, plus the terminator fit easily into 16
    // units.
    wchar_t text[16];
    ::wsprintfW(text, L"%.8x", (unsigned) value);
    sHookCalls = 0;
    sHookReport.clear();
    return text;
}

// Kept out of line so that it has its own frame and its name can appear in the call stack.
__attribute__((noinline)) int CheckedTwice(int value)
{
    TESSIK_ASSERT( value == 2 );
    return value * 2;
}

size_t Find(const std::wstring& text, const std::wstring& part)
{
    return text.find(part);
}

}

TEST(TraceAssertTest, FailedCheckReportsAndTheCallerGoesOn)
{
    DebugOutputCapture capture;
    const int result = CheckedTwice(3);
    EXPECT_EQ(6, result);
    ASSERT_EQ(1u, capture.Texts().size());
    const std::wstring report = capture.Texts()[0];
    const std::string date = Tessik::TraceReport::BuildDate();
    const std::wstring header = L"\r\nBuild Date : " + std::wstring(date.begin(), date.end()) +
                                L"\r\nAssert Failed : value == 2\r\n";
    EXPECT_EQ(0u, Find(report, header)) << report;
    EXPECT_NE(std::wstring::npos, Find(report, L"TraceAssertTest.cpp:"));
    const std::wstring rule(80, L'=');
    EXPECT_NE(std::wstring::npos, Find(report, L"\r\n\r\n" + rule + L"\r\nCall stack\r\n"));
    EXPECT_NE(std::wstring::npos, Find(report, L"CheckedTwice => "));
    // The report must end with the rule and a line end, 82 characters. The size is tested first
    // because the unsigned subtraction would wrap on a shorter report.
    EXPECT_TRUE(report.size() > rule.size() + 2 && report.compare(report.size() - rule.size() - 2, rule.size() + 2,
                                                                  rule + L"\r\n") == 0);
}

TEST(TraceAssertTest, PassingCheckReportsNothing)
{
    DebugOutputCapture capture;
    EXPECT_EQ(4, CheckedTwice(2));
    EXPECT_TRUE(capture.Texts().empty());
}

TEST(TraceAssertTest, ErrorHookInThisProcessGetsTheReport)
{
    // The variable has to stay in scope until CheckedTwice has returned, or the hook would not be
    // found.
    TestSupport::ScopedVariable variable(L"TessikException", HexAddress(reinterpret_cast<DWORD_PTR>(&RecordingHook)).c_str());
    CheckedTwice(5);
    EXPECT_EQ(1, sHookCalls);
    // The hook's text begins directly with the build date, without the line end that precedes it
    // in the debug output.
    EXPECT_EQ(0u, Find(sHookReport, L"Build Date : ")) << sHookReport;
    EXPECT_NE(std::wstring::npos, Find(sHookReport, L"Assert Failed : value == 2"));
}

TEST(TraceAssertTest, ErrorHookThatIsNotCodeOfThisProcessIsPassedOver)
{
    TestSupport::ScopedVariable variable(L"TessikException", HexAddress(reinterpret_cast<DWORD_PTR>(&sDataNotCode)).c_str());
    CheckedTwice(5);
    EXPECT_EQ(0, sHookCalls);

    const DWORD_PTR notCode[] = {
        0,                                          // no hook
        reinterpret_cast<DWORD_PTR>(&sDataNotCode), // data of this process
        0x00001000,                                 // nothing mapped there
        0xFFFF0000,                                 // beyond user memory
    };
    for (DWORD_PTR address : notCode)
        EXPECT_FALSE(Tessik::ErrorHook::IsExecutable((_dword) address)) << std::hex << address;
    EXPECT_TRUE(Tessik::ErrorHook::IsExecutable((_dword) reinterpret_cast<DWORD_PTR>(&RecordingHook)));
}

/*
 * Runs the fixture program with arguments that make it crash and checks what it leaves behind.
 * Each test makes its own TraceFixtureRun, expects the exception code as the result of the run and
 * then lets ExpectDumpAndReport read the dump and the error log from the Log folder.
 */
#include "tests/Common/Support/TraceFixtureRun.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace
{

// The cast makes the code a negative long, the signed form in which the result of Run is compared.
const long _ACCESS_VIOLATION = (long) 0xC0000005;

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

// The system's own crash handling under Wine waits for a click unless the
// crash dialog is turned off.
bool CrashDialogIsOff()
{
    // Starts as "on", so the dialog counts as off only if a zero was really read. A missing key or
    // value gives false.
    DWORD value = 1;
    DWORD size = sizeof(value);
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const LONG result = ::RegQueryValueExW(key, L"ShowCrashDialog", nullptr, nullptr,
        reinterpret_cast<BYTE*>(&value), &size);
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS && value == 0;
}

void ExpectDumpAndReport(const TraceFixtureRun& fixture)
{
    const std::wstring dump = fixture.LogFileEndingWith(L" TraceFixture [EXP].dmp");
    EXPECT_TRUE(IsStampedName(dump, L" TraceFixture [EXP].dmp")) << dump;
    // A minidump file begins with these four bytes.
    EXPECT_EQ("MDMP", fixture.ReadBytes(L"Log\\" + dump).substr(0, 4));
    const std::wstring error = fixture.ReadText(L"Log\\" + fixture.LogFileEndingWith(L"[Error].log"));
    EXPECT_TRUE(Contains(error, L"\r\nBuild Date : ")) << error;
    EXPECT_TRUE(Contains(error, L"\r\nException Code : C0000005\r\nFault address  : ")) << error;
    // No other frame may stand between the heading and CrashNow.
    EXPECT_TRUE(Contains(error, L"\r\nCall stack\r\nCrashNow => ")) << error;
}

}

TEST(CrashTest, CrashWritesTheDumpAndTheReportAndEndsWithTheExceptionCode)
{
    TraceFixtureRun fixture;
    EXPECT_EQ(_ACCESS_VIOLATION, fixture.Run(L"crash"));
    ExpectDumpAndReport(fixture);
}

TEST(CrashTest, SwitchPassesTheCrashOnToTheSystemAfterTheDump)
{
    if (!CrashDialogIsOff())
        GTEST_SKIP() << "HKCU\\Software\\Wine\\WineDbg ShowCrashDialog is not 0: the system's handler would wait";
    TraceFixtureRun fixture;
    EXPECT_EQ(_ACCESS_VIOLATION, fixture.Run(L"crash continue"));
    ExpectDumpAndReport(fixture);
}

TEST(CrashTest, ErrorHookRunsOnceWithItsVariableBlankedEvenWhenItFaults)
{
    // The second run makes the hook itself fault; the same files and exit code are expected.
    for (const wchar_t* arguments : { L"hook-crash", L"hook-crash fault" })
    {
        TraceFixtureRun fixture;
        EXPECT_EQ(_ACCESS_VIOLATION, fixture.Run(arguments)) << arguments;
        const std::wstring hook = fixture.ReadText(L"hook.txt");
        // Found at position 0, so the hook's file begins with its first call, followed by the
        // blanked variable as eight zeros.
        EXPECT_EQ(0u, hook.find(L"call 1\n00000000\nBuild Date : ")) << arguments << ": " << hook;
        EXPECT_TRUE(Contains(hook, L"Exception Code : C0000005")) << hook;
        ExpectDumpAndReport(fixture);
    }
}

// Starting a child process: the registry variables blanked for the child only,
// the program path quoted, the working folder.
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"

#include "tests/Support/TestProcess.h"

#include "tests/Support/GenerousWait.h"
#include "tests/Support/ScopedVariable.h"
#include "tests/Support/WideText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

using TestSupport::ScopedVariable;
using TestSupport::Text;
using TestSupport::Variable;

namespace
{

// The result has no check that the probe exists. A missing probe shows up later, as a failed start
// and an empty report.
std::wstring ProbePath()
{
    return Text(Tessik::System::GetProcessDir()) + L"\\ProcessProbe.exe";
}

// What the probe program reported: "Program" and each variable it looked at
// ("unset" for a missing one).
typedef std::map<std::wstring, std::wstring> Report;

// A file that cannot be opened gives an empty map. RunProbe gives the same for a failed start or a
// timeout, so a caller checks for an empty report before it trusts single entries.
Report ReadReport(const std::wstring& path)
{
    Report report;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return report;
    // The buffer starts as zeros and the read stops one character short of its end, so the text
    // stays terminated. At most 4095 characters of a report are seen.
    wchar_t text[4096] = {};
    DWORD read = 0;
    ::ReadFile(file, text, sizeof(text) - sizeof(wchar_t), &read, nullptr);
    ::CloseHandle(file);
    std::wstring all(text);
    // A line counts when its "\r\n" is there; a last line without one is dropped. The step of 2
    // skips both characters.
    for (size_t start = 0, end; (end = all.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
    {
        const std::wstring line = all.substr(start, end - start);
        // The first equals sign splits the line, so a value may hold further ones.
        // "TessikMath=00000000" gives the key TessikMath, and "TessikNetworkManager unset" has no
        // equals sign and gives "unset".
        const size_t equals = line.find(L'=');
        const size_t blank = line.find(L" unset");
        if (equals != std::wstring::npos)
            report[line.substr(0, equals)] = line.substr(equals + 1);
        else if (blank != std::wstring::npos)
            report[line.substr(0, blank)] = L"unset";
    }
    return report;
}

// Starts program through the engine with the probe's arguments, waits for its
// report and reads it from folder.
Report RunProbe(const std::wstring& program, const std::wstring& folder)
{
    // Process id and run number together give each run its own event name, so a late signal from
    // an earlier probe cannot end this wait.
    static LONG sRun = 0;
    wchar_t event[64];
    Tessik::StringFormatter::FormatBuffer(event, 64, L"TessikProbeDone-%u-%u", ::GetCurrentProcessId(),
                                          (unsigned int) ::InterlockedIncrement(&sRun));
    // Made before the child starts, so the name exists however fast the child is. Being a
    // manual-reset event, it stays signalled until the wait sees it.
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, event);
    // Relative to the child's working folder.
    const std::wstring arguments = std::wstring(L"probe-report.txt ") + event;
    Report report;
    if (Tessik::System::StartProcess(program.c_str(), arguments.c_str(), folder.c_str()) &&
        ::WaitForSingleObject(done, TestSupport::_GENEROUS_WAIT) == WAIT_OBJECT_0)
        report = ReadReport(folder + L"\\probe-report.txt");
    ::CloseHandle(done);
    return report;
}

}

TEST(StartProcess, TheChildSeesZerosWhereTheParentHasAddressesAndTheParentKeepsThem)
{
    TestSupport::ScratchFolder scratch;
    // The five variables cover the cases: three hold addresses, one is already zeros and one is
    // missing.
    ScopedVariable manager(L"TessikResourceManager", L"0badf00d");
    ScopedVariable network(L"TessikNetworkManager", nullptr);
    ScopedVariable math(L"TessikMath", L"12345678");
    ScopedVariable trace(L"TessikTrace", L"00000000");
    ScopedVariable script(L"TessikScriptSystem", L"7fff0010");

    Report report = RunProbe(ProbePath(), Text(scratch.Path()));

    ASSERT_FALSE(report.empty());
    // Looking up an absent name in the map gives an empty text, so a variable the probe did not
    // report fails here instead of passing as "unset".
    EXPECT_EQ(L"00000000", report[L"TessikResourceManager"]);
    EXPECT_EQ(L"unset", report[L"TessikNetworkManager"]);
    EXPECT_EQ(L"00000000", report[L"TessikMath"]);
    EXPECT_EQ(L"00000000", report[L"TessikTrace"]);
    EXPECT_EQ(L"00000000", report[L"TessikScriptSystem"]);

    // The parent is checked after the child has run, so values that were blanked here and not put
    // back would show.
    EXPECT_EQ(L"0badf00d", Variable(L"TessikResourceManager"));
    EXPECT_EQ(L"unset", Variable(L"TessikNetworkManager"));
    EXPECT_EQ(L"12345678", Variable(L"TessikMath"));
    EXPECT_EQ(L"00000000", Variable(L"TessikTrace"));
    EXPECT_EQ(L"7fff0010", Variable(L"TessikScriptSystem"));
}

TEST(StartProcess, AProgramPathWithBlanksStartsThatProgramAndNoOther)
{
    // Without quotes the system would try "...\my.exe" first, with the rest of
    // the path as its arguments.
    TestSupport::ScratchFolder scratch;
    const std::wstring folder = Text(scratch.Path());
    ASSERT_TRUE(::CreateDirectoryW((folder + L"\\my tool").c_str(), nullptr));
    const std::wstring program = folder + L"\\my tool\\probe.exe";
    ASSERT_TRUE(::CopyFileW(ProbePath().c_str(), program.c_str(), FALSE));
    // The decoy is the same program as the real one. It would report just as well, and its own
    // path under "Program" is what would give it away.
    ASSERT_TRUE(::CopyFileW(ProbePath().c_str(), (folder + L"\\my.exe").c_str(), FALSE));

    Report report = RunProbe(program, folder);

    EXPECT_EQ(program, report[L"Program"]);
}

TEST(StartProcess, RefusesProgramPathsThatCannotBeQuoted)
{
    EXPECT_FALSE(Tessik::System::StartProcess(L"", L"", L""));
    // Put between quotes, this path would read as "C:\a" followed by "b.exe", two words instead of
    // one program.
    EXPECT_FALSE(Tessik::System::StartProcess(L"C:\\a\" \"b.exe", L"", L""));
}

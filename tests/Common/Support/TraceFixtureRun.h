// Test support: runs the trace fixture program from a scratch folder of its
// own, so the "Log" folder it makes beside itself belongs to one test.
#pragma once

#include "tests/Support/TestProcess.h"

#include <string>
#include <vector>

class TraceFixtureRun
{
public:
    // Copies the fixture into a new scratch folder.
    TraceFixtureRun();

    // Runs the fixture with arguments and extra creation flags in its folder;
    // the exit code, or -1 when it did not start or end in time.
    long Run(const std::wstring& arguments, unsigned long flags = 0);
    // The same as a debugger; texts receives the debugger output of the run.
    long RunUnderDebugger(const std::wstring& arguments, std::vector<std::wstring>& texts);

    std::wstring Folder() const;
    bool HasLogFolder() const;
    // Names of the files in the Log folder, sorted.
    std::vector<std::wstring> LogFiles() const;
    // The first file in Log whose name ends with ending, or "".
    std::wstring LogFileEndingWith(const std::wstring& ending) const;
    // Raw bytes of a file of the fixture's folder (relative path).
    std::string ReadBytes(const std::wstring& relative) const;
    // A UTF-16 file of the fixture's folder as text (a leading FEFF is kept).
    std::wstring ReadText(const std::wstring& relative) const;

private:
    TestSupport::ScratchFolder mFolder;
    std::wstring mProgram;
};

// Raw bytes of a file (shared for reading and writing), "" when it is missing.
std::string ReadFileBytes(const std::wstring& path);

// 1 when name is "[YYYY-MM-DD hh-mm-ss(mmmm)]" followed by ending.
bool IsStampedName(const std::wstring& name, const std::wstring& ending);

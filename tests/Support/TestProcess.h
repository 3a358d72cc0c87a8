// Test support: child processes and scratch folders for tests that run a
// program the way a user or a foreign module would.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <windows.h>

#include <string>

namespace TestSupport
{

// A child process started with a command line in a working folder.
class ChildProcess
{
public:
    ChildProcess();
    ~ChildProcess();

    // 1 when the process started.
    _bool Start(const _char* commandLine, const _char* folder);
    // Starts the process with its standard output and error going to a new
    // file at outputPath, which Output reads while it runs; 1 when it started.
    _bool StartWithOutput(const _char* commandLine, const _char* folder, const _char* outputPath);
    // What the process wrote to its output file so far (UTF-8 bytes).
    std::string Output() const;
    // 1 when the process ended within the time; its exit code is then in code.
    _bool WaitForExit(_dword milliseconds, _dword& code);
    // Ends the process if it still runs.
    void Kill();

private:
    _bool Create(const _char* commandLine, const _char* folder, HANDLE output);

    PROCESS_INFORMATION mInfo;
    Tessik::String mOutputPath;
};

// A new empty folder under the system's temporary folder, deleted with its
// contents at destruction.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();

    const Tessik::String& Path() const { return mPath; }
    // Writes bytes into a file of the folder.
    void WriteFile(const _char* name, const void* data, _dword size) const;
    void WriteText(const _char* name, const char* text) const;
    // Copies an existing file into the folder under its own name.
    void CopyIn(const _char* source, const _char* name) const;

private:
    Tessik::String mPath;
};

}

/*
 * Runs child processes and gives tests a folder of their own to work in. Both ways of starting a
 * child go through Create, which fills mInfo; waiting and killing work on the handles kept there,
 * and a null process handle means that there is no child. A child's output travels through a file,
 * which Output opens anew on each call.
 */
#include "tests/Support/TestProcess.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <string.h>

namespace TestSupport
{

ChildProcess::ChildProcess()
{
    ::ZeroMemory(&mInfo, sizeof(mInfo));
}

ChildProcess::~ChildProcess()
{
    Kill();
}

_bool ChildProcess::Start(const _char* commandLine, const _char* folder)
{
    return Create(commandLine, folder, _null);
}

// With an output handle the child inherits it as its standard output and
// error; nothing else is inherited then but what is inheritable anyway.
_bool ChildProcess::Create(const _char* commandLine, const _char* folder, HANDLE output)
{
    STARTUPINFOW startup;
    ::ZeroMemory(&startup, sizeof(startup));
    // CreateProcessW tells the version of the structure by this size.
    startup.cb = sizeof(startup);
    if (output != _null)
    {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    Tessik::String line(commandLine);
    // CreateProcessW may write into its command line, so it gets the buffer of a local string and
    // not the caller's text.
    _char* writable = const_cast<_char*>((const _char*) line);
    const BOOL inherit = output != _null ? TRUE : FALSE;
    return ::CreateProcessW(_null, writable, _null, _null, inherit, 0, _null, folder, &startup, &mInfo) != FALSE;
}

_bool ChildProcess::StartWithOutput(const _char* commandLine, const _char* folder, const _char* outputPath)
{
    // The TRUE makes the file handle inheritable; without it the child could not use it as its
    // output.
    SECURITY_ATTRIBUTES inheritable = { sizeof(inheritable), _null, TRUE };
    HANDLE output = ::CreateFileW(outputPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, _null);
    if (output == INVALID_HANDLE_VALUE)
        return _false;
    mOutputPath = outputPath;
    // The child holds its own inherited handle once it runs, so ours is closed whether or not the
    // start succeeded.
    const _bool started = Create(commandLine, folder, output);
    ::CloseHandle(output);
    return started;
}

std::string ChildProcess::Output() const
{
    std::string text;
    // The child may still have the file open for writing, so the open must share write access or
    // it would fail.
    HANDLE file = ::CreateFileW(mOutputPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof(buffer), &read, _null) && read > 0)
        text.append(buffer, read);
    ::CloseHandle(file);
    return text;
}

_bool ChildProcess::WaitForExit(_dword milliseconds, _dword& code)
{
    // On a timeout code is left untouched; a time of 0 only asks whether the process has ended.
    if (mInfo.hProcess == _null || ::WaitForSingleObject(mInfo.hProcess, milliseconds) != WAIT_OBJECT_0)
        return _false;
    DWORD exitCode = 0;
    ::GetExitCodeProcess(mInfo.hProcess, &exitCode);
    code = exitCode;
    return _true;
}

void ChildProcess::Kill()
{
    if (mInfo.hProcess == _null)
        return;
    // Termination is only requested by the call and finishes later, so up to five seconds are
    // spent waiting for it. Clearing mInfo at the end makes a second Kill, such as the
    // destructor's, do nothing.
    if (::WaitForSingleObject(mInfo.hProcess, 0) != WAIT_OBJECT_0)
    {
        ::TerminateProcess(mInfo.hProcess, 1);
        ::WaitForSingleObject(mInfo.hProcess, 5000);
    }
    ::CloseHandle(mInfo.hProcess);
    ::CloseHandle(mInfo.hThread);
    ::ZeroMemory(&mInfo, sizeof(mInfo));
}

// Process ids come round again (under Wine soon), so a name may belong to a
// folder an earlier test program left: the next name is tried until a folder
// is made that did not exist.
ScratchFolder::ScratchFolder()
{
    _char temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    static LONG sCounter = 0;
    for (;;)
    {
        // The temporary path already ends in a backslash. The counter is shared by all objects of
        // the program: process 1234 tries the ending 1234-1 first, then 1234-2.
        mPath.Format(L"%svelkor-test-%u-%u", temp, ::GetCurrentProcessId(), (_dword) ::InterlockedIncrement(&sCounter));
        if (::CreateDirectoryW(mPath, _null))
            return;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    ADD_FAILURE() << "no scratch folder could be made under the temporary folder";
}

ScratchFolder::~ScratchFolder()
{
    // SHFileOperation wants a list ended by two terminators.
    _char from[MAX_PATH + 2];
    ::ZeroMemory(from, sizeof(from));
    ::lstrcpynW(from, mPath, MAX_PATH);
    SHFILEOPSTRUCTW operation;
    ::ZeroMemory(&operation, sizeof(operation));
    // The flags suppress questions and error windows, which would otherwise stop an unattended
    // test run.
    operation.wFunc = FO_DELETE;
    operation.pFrom = from;
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    ::SHFileOperationW(&operation);
}

void ScratchFolder::WriteFile(const _char* name, const void* data, _dword size) const
{
    Tessik::String path = mPath + L"\\" + name;
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, _null, CREATE_ALWAYS, 0, _null);
    DWORD written = 0;
    ::WriteFile(file, data, size, &written, _null);
    ::CloseHandle(file);
}

void ScratchFolder::WriteText(const _char* name, const char* text) const
{
    // The terminator is not written, so the file holds exactly the characters of text.
    WriteFile(name, text, (_dword) ::strlen(text));
}

void ScratchFolder::CopyIn(const _char* source, const _char* name) const
{
    Tessik::String path = mPath + L"\\" + name;
    ::CopyFileW(source, path, FALSE);
}

}

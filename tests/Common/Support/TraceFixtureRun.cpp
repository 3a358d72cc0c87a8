/*
 * Starts the fixture program in a scratch folder, waits for it to end and reads back what it left
 * in the Log folder. A run is either plain or driven by a debug loop that collects the program's
 * debug strings; both end in the same wait for the exit code. The file queries look at the disk on
 * each call, so they belong after a run. The two free functions at the end read a file and check a
 * stamped file name.
 */
#include "tests/Common/Support/TraceFixtureRun.h"

#include "tests/Support/GenerousWait.h"

#include <windows.h>

#include <algorithm>

using TestSupport::_GENEROUS_WAIT;

namespace
{

std::wstring Widen(const char* text)
{
    std::wstring wide;
    // Going through unsigned char keeps bytes above 7F from being sign-extended: E9 becomes 00E9,
    // not FFE9.
    for (; *text != 0; text++)
        wide += (wchar_t) (unsigned char) *text;
    return wide;
}

long ExitCodeOf(HANDLE process)
{
    // A process that outlasts the wait is killed, so that it does not linger after the test, and
    // -1 is reported.
    if (::WaitForSingleObject(process, _GENEROUS_WAIT) != WAIT_OBJECT_0)
    {
        ::TerminateProcess(process, 1);
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    return (long) code;
}

void ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info, std::vector<std::wstring>& texts)
{
    // The debug event gives the length in characters, so a wide string needs twice as many bytes.
    const SIZE_T unit = info.fUnicode ? 2 : 1;
    std::string bytes(info.nDebugStringLength * unit, '\0');
    SIZE_T read = 0;
    ::ReadProcessMemory(process, info.lpDebugStringData, &bytes[0], bytes.size(), &read);
    if (info.fUnicode)
        texts.push_back(std::wstring(reinterpret_cast<const wchar_t*>(bytes.c_str())));
    else
        texts.push_back(Widen(bytes.c_str()));
}

// Serves the debug events of one process until it ends.
void DebugUntilExit(HANDLE process, std::vector<std::wstring>& texts)
{
    for (;;)
    {
        DEBUG_EVENT event;
        if (!::WaitForDebugEvent(&event, _GENEROUS_WAIT))
            return;
        DWORD status = DBG_CONTINUE;
        // The file handles that come with process and library events belong to the debugger and
        // are closed here. Breakpoints, such as the one Windows raises as a debugged process
        // starts, are continued as handled; other exceptions go back to the program's own
        // handlers.
        if (event.dwDebugEventCode == OUTPUT_DEBUG_STRING_EVENT)
            ReadDebugString(process, event.u.DebugString, texts);
        else if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT)
            ::CloseHandle(event.u.CreateProcessInfo.hFile);
        else if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT)
            ::CloseHandle(event.u.LoadDll.hFile);
        else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                 event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
            status = DBG_EXCEPTION_NOT_HANDLED;
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        // The exit event is checked only after it has been continued, because the process cannot
        // finish ending before that.
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
            return;
    }
}

}

TraceFixtureRun::TraceFixtureRun()
{
    mFolder.CopyIn(L"" TRACE_FIXTURE_PATH, L"TraceFixture.exe");
    mProgram = Folder() + L"\\TraceFixture.exe";
}

long TraceFixtureRun::Run(const std::wstring& arguments, unsigned long flags)
{
    // The quotes keep a path with spaces in one piece. The line is a local copy because
    // CreateProcessW may write into its buffer.
    std::wstring line = L"\"" + mProgram + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, flags, nullptr, Folder().c_str(), &startup, &info))
        return -1;
    const long code = ExitCodeOf(info.hProcess);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return code;
}

long TraceFixtureRun::RunUnderDebugger(const std::wstring& arguments, std::vector<std::wstring>& texts)
{
    std::wstring line = L"\"" + mProgram + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
            Folder().c_str(), &startup, &info))
        return -1;
    // The debug loop has to come before the wait: a debugged process stops at each event until it
    // is continued, so waiting first would run into the time limit.
    DebugUntilExit(info.hProcess, texts);
    const long code = ExitCodeOf(info.hProcess);
    ::CloseHandle(info.hProcess);
    ::CloseHandle(info.hThread);
    return code;
}

std::wstring TraceFixtureRun::Folder() const
{
    return std::wstring(mFolder.Path());
}

bool TraceFixtureRun::HasLogFolder() const
{
    const DWORD attributes = ::GetFileAttributesW((Folder() + L"\\Log").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::wstring> TraceFixtureRun::LogFiles() const
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((Folder() + L"\\Log\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(found.cFileName);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    // The order of a directory search depends on the file system. Sorting fixes it, and names that
    // begin with a time stamp end up oldest first.
    std::sort(names.begin(), names.end());
    return names;
}

std::wstring TraceFixtureRun::LogFileEndingWith(const std::wstring& ending) const
{
    for (const std::wstring& name : LogFiles())
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return name;
    return L"";
}

std::string TraceFixtureRun::ReadBytes(const std::wstring& relative) const
{
    return ReadFileBytes(Folder() + L"\\" + relative);
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Sharing for writing lets a log be read while another handle still has it open for writing.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        0, nullptr);
    std::string bytes;
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    char block[4096];
    DWORD read = 0;
    while (::ReadFile(file, block, sizeof(block), &read, nullptr) && read > 0)
        bytes.append(block, read);
    ::CloseHandle(file);
    return bytes;
}

std::wstring TraceFixtureRun::ReadText(const std::wstring& relative) const
{
    const std::string bytes = ReadBytes(relative);
    // An odd last byte is dropped: 7 bytes give 3 characters.
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

bool IsStampedName(const std::wstring& name, const std::wstring& ending)
{
    // "[2009-05-21 10-20-30(0456)]": 27 characters, digits except at these places.
    const std::wstring pattern = L"[dddd-dd-dd dd-dd-dd(dddd)]";
    // The length is checked first, so compare starts inside the name and the loop below stays
    // within it. With the ending ".log" only names of 27 + 4 = 31 characters get further.
    if (name.size() != pattern.size() + ending.size() || name.compare(pattern.size(), ending.size(), ending) != 0)
        return false;
    for (size_t i = 0; i < pattern.size(); i++)
    {
        const bool digit = name[i] >= L'0' && name[i] <= L'9';
        if (pattern[i] == L'd' ? !digit : name[i] != pattern[i])
            return false;
    }
    return true;
}

/*
 * Helpers for tests that run the launcher as a separate process and judge it by what it leaves
 * behind. They build a game version, read the runs and traces written to the test's folder, and
 * drive the window through a helper program. Since the other process works at its own pace,
 * several of them poll up to a generous limit and then report what they found.
 */
#include "tests/VKShell/Support/ShellTestSupport.h"
#include "tests/VKShell/Support/LauncherPath.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"
#include "tests/Support/GenerousWait.h"
#include "tests/Support/TestProcess.h"

#include <windows.h>

#include <fstream>

namespace ShellTest
{

namespace
{

const DWORD _PROCESS_WAIT = TestSupport::_GENEROUS_WAIT;

}

_bool MakeGameVersion(const Tessik::String& folder)
{
    const Tessik::String library = Tessik::System::GetProcessDir() + L"\\VKGameMain.dll";
    if (!Tessik::FileSystem::Copy(library, folder + L"\\version\\VKGameMain.dll"))
        return _false;
    const Tessik::String line = Tessik::String(L"\"") + VKShellTest::BuildPath(PACK_TOOL_PATH) +
                                L"\" build version game.qlp vkgamemain game.txt -name VKManifest -version 1.002";
    TestSupport::ChildProcess tool;
    // Starts as a failure and is compared only after the tool has started and ended in time.
    _dword code = 1;
    return tool.Start(line, folder) && tool.WaitForExit(60000, code) && code == 0;
}

Tessik::Address MakeAddress(_dword ip, _word type, _word port)
{
    Tessik::Address address = {};
    address.mIP = ip;
    address.mType = type;
    address.mPort = port;
    return address;
}

std::string AddressText(const Tessik::Address& address)
{
    return std::to_string(address.mIP) + "/" + std::to_string(address.mType) + "/" + std::to_string(address.mPort);
}

// A run counts only once its "end" line is there, so one still being written is left out. The
// lines run, a=1, end, run, b=2 give one run holding a=1. A file that does not exist gives no
// runs.
std::vector<std::vector<std::string>> ReadGameRuns(const Tessik::String& folder)
{
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> current;
    std::ifstream file(std::wstring((const _char*) (folder + L"\\GameRun.txt")).c_str(), std::ios::binary);
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "run")
            current.clear();
        else if (line == "end")
            runs.push_back(current);
        else
            current.push_back(line);
    }
    return runs;
}

// The equals sign is part of the comparison, so "port" does not match "portal=5". The first match
// wins.
std::string ValueOf(const std::vector<std::string>& run, const std::string& name)
{
    for (const std::string& line : run)
        if (line.compare(0, name.size() + 1, name + "=") == 0)
            return line.substr(name.size() + 1);
    return "<missing>";
}

// On timeout it returns the runs it has, so the caller must check the number.
std::vector<std::vector<std::string>> WaitForRuns(const Tessik::String& folder, size_t count)
{
    std::vector<std::vector<std::string>> runs = ReadGameRuns(folder);
    for (DWORD waited = 0; runs.size() < count && waited < _PROCESS_WAIT; waited += 50)
    {
        ::Sleep(50);
        runs = ReadGameRuns(folder);
    }
    return runs;
}

_bool WaitForProcessEnd(const std::string& id)
{
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, (DWORD) std::stoul(id));
    // A process that cannot be opened is taken as already ended. The id must be a number, or
    // std::stoul throws.
    if (process == nullptr)
        return _true;
    const DWORD waited = ::WaitForSingleObject(process, _PROCESS_WAIT);
    ::CloseHandle(process);
    return waited == WAIT_OBJECT_0;
}

std::wstring Quoted(const Tessik::String& path)
{
    return L"\"" + std::wstring(path.Text()) + L"\"";
}

std::string ReadBytes(const Tessik::String& path)
{
    Tessik::ByteBuffer bytes;
    if (!bytes.LoadFile(path))
        return "<missing>";
    return std::string((const char*) bytes.GetData(), bytes.GetSize());
}

_bool WaitUntilGone(const Tessik::String& path)
{
    return TestSupport::WaitFor([&] { return ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES; });
}

// Joins the matching logs in the order the search finds them, reading their bytes as wide
// characters. A log that cannot be loaded is skipped.
std::wstring TraceText(const Tessik::String& folder)
{
    std::wstring text;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((folder + L"\\Log\\*Trace*.log").Text(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return text;
    do
    {
        Tessik::ByteBuffer bytes;
        if (bytes.LoadFile(folder + L"\\Log\\" + found.cFileName))
            text.append((const wchar_t*) bytes.GetData(), bytes.GetSize() / sizeof(wchar_t));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return text;
}

_bool TraceHolds(const Tessik::String& folder, const std::wstring& part)
{
    return TraceText(folder).find(part) != std::wstring::npos;
}

// True only if the driver started, ended in time and returned 0.
_bool DriveWindow(const Tessik::String& folder, const std::wstring& arguments)
{
    TestSupport::ChildProcess driver;
    _dword code = 1;
    const std::wstring line = Quoted(VKShellTest::BuildPath(SHELL_DRIVER_PATH)) + L" " + arguments;
    return driver.Start(line.c_str(), folder) && driver.WaitForExit(_PROCESS_WAIT, code) && code == 0;
}

}

// The driver's child processes (copies of this program in a role, spoken to
// through pipes), the loopback ports and folders they share, and the runs
// the environment selects.
#include "bench/P2PBench.h"

#include <winsock2.h>

#include <string.h>

namespace P2PBench
{

namespace
{

// A pipe whose one end the child inherits.
bool MakePipe(HANDLE& read, HANDLE& write, bool childreads)
{
    // Both ends start out inheritable. The flag is then cleared on the end that the driver keeps,
    // because a child holding a copy of its own input's write end would never see that input
    // close.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    if (!CreatePipe(&read, &write, &inherit, 0))
        return false;
    return SetHandleInformation(childreads ? write : read, HANDLE_FLAG_INHERIT, 0) != 0;
}

// With port 0 the system picks a free port, which getsockname reads back into port. With any other
// value that very port is tried. A failure leaves port at 0.
bool BindLoopback(int type, int protocol, _word& port)
{
    SOCKET probe = socket(AF_INET, type, protocol);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    address.sin_port = htons(port);
    int length = sizeof(address);
    const bool bound = bind(probe, (sockaddr*) &address, sizeof(address)) == 0 &&
                       getsockname(probe, (sockaddr*) &address, &length) == 0;
    port = bound ? ntohs(address.sin_port) : 0;
    closesocket(probe);
    return bound;
}

// Removes one line from the pending output even when it returns false for an empty line or one
// without a lower-case start, so false doesn't mean that no complete line is left.
bool TakeLine(Child& child, std::string& line)
{
    const size_t end = child.mPending.find('\n');
    if (end == std::string::npos)
        return false;
    line = child.mPending.substr(0, end);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    child.mPending.erase(0, end + 1);
    return !line.empty() && line[0] >= 'a' && line[0] <= 'z';
}

}

bool StartChild(const std::wstring& arguments, Child& child)
{
    HANDLE childin = nullptr, childout = nullptr;
    if (!MakePipe(childin, child.mInput, true) || !MakePipe(child.mOutput, childout, false))
        return false;
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childin;
    startup.hStdOutput = childout;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // CreateProcessW may write into the command line, so it gets the string's own buffer.
    const bool started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &startup, &child.mProcess) != 0;
    // The driver must give up its copies of the child's ends. While it held the write end of the
    // output, the pipe would never break and ReadLine could not notice that the child ended.
    CloseHandle(childin);
    CloseHandle(childout);
    return started;
}

bool ReadLine(Child& child, std::string& line)
{
    const DWORD start = GetTickCount();
    while (!TakeLine(child, line))
    {
        // TakeLine just dropped a trace line and another complete one is pending, so that is tried
        // before waiting for new output.
        if (child.mPending.find('\n') != std::string::npos)
            continue;
        DWORD available = 0;
        // Peeking keeps ReadFile from blocking past the patience. It fails once the child's end is
        // closed and the pipe is drained.
        if (!PeekNamedPipe(child.mOutput, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available == 0)
        {
            if (GetTickCount() - start > _PATIENCE_MS)
                return false;
            Sleep(5);
            continue;
        }
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(child.mOutput, buffer, available < sizeof(buffer) ? available : sizeof(buffer), &read, nullptr))
            return false;
        child.mPending.append(buffer, read);
    }
    return true;
}

void StopChild(Child& child, std::string* last)
{
    // Nothing was started, or an earlier call already stopped the child and reset it.
    if (child.mProcess.hProcess == nullptr)
        return;
    // The input has to close before the last line is read, since the child prints that line only
    // as it stops.
    CloseHandle(child.mInput);
    if (last != nullptr && !ReadLine(child, *last))
        last->clear();
    if (WaitForSingleObject(child.mProcess.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(child.mProcess.hProcess, 1);
    // TerminateProcess returns before the process is gone, so this waits for its actual end.
    WaitForSingleObject(child.mProcess.hProcess, 5000);
    CloseHandle(child.mOutput);
    CloseHandle(child.mProcess.hProcess);
    CloseHandle(child.mProcess.hThread);
    child = Child();
}

_word FreePort()
{
    for (int attempt = 0; attempt < 50; attempt++)
    {
        _word port = 0;
        // TCP picks the number and UDP must then get the same one; if UDP finds it taken, the next
        // attempt starts again from 0.
        if (BindLoopback(SOCK_STREAM, IPPROTO_TCP, port) && BindLoopback(SOCK_DGRAM, IPPROTO_UDP, port))
            return port;
    }
    return 0;
}

Tessik::Address Loopback(_word type, _word port)
{
    const Tessik::Address address = { 0x7F000001, type, port };
    return address;
}

_word TransportType(const std::string& name)
{
    // Every name but "tcp" means UDP.
    return name == "tcp" ? Tessik::Address::_TYPE_TCP : Tessik::Address::_TYPE_UDP;
}

bool Selected(const std::string& name)
{
    char only[256] = {};
    GetEnvironmentVariableA("P2PBENCH_ONLY", only, sizeof(only));
    // The variable is searched for the run's name, not the other way round, so "tcpbig1 many4k"
    // selects both of these runs.
    return only[0] == 0 || strstr(only, name.c_str()) != nullptr;
}

std::wstring WorkFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"velkor-p2p-bench\\";
    // The call fails harmlessly when the folder exists, so the driver and its children share one
    // folder.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}

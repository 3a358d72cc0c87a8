/*
 * Runs the test programs as child processes and talks to a swarm member through files in its
 * folder: the member's reports are read from status.txt, and a file named stop asks it to end.
 * Start must come first, because it sets the folder that the other calls use. The port helpers
 * bind a socket briefly to find a free port, which another process may take before the child binds
 * it.
 */
#include "tests/Network/BT/Support/SwarmMember.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"

#include "tests/Support/GenerousWait.h"

#include <winsock2.h>
#include <windows.h>

namespace BTTest
{

namespace
{

// The quotes keep a program path with spaces together as one argument of the command line.
const wchar_t* const _SWARM_PEER = L"\"" TESSIK_WIDEN(SWARM_PEER_PATH) L"\"";
const wchar_t* const _PACK_TOOL = L"\"" TESSIK_WIDEN(PACK_TOOL_PATH) L"\"";
const wchar_t* const _TRACKER = L"\"" TESSIK_WIDEN(TRACKER_PATH) L"\"";

std::string ReadStatus(const std::wstring& folder)
{
    Tessik::ByteBuffer buffer;
    // A status file that can't be loaded, such as one not written yet, counts as no lines.
    if (!buffer.LoadFile((folder + L"\\status.txt").c_str()))
        return std::string();
    return std::string((const char*) buffer.GetData(), buffer.GetSize());
}

// Binds a socket of type at port (0: the system chooses); the port bound,
// 0 when the bind failed. The socket is closed again.
_word BindLoopback(int type, _word port)
{
    SOCKET probe = ::socket(AF_INET, type, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    int length = sizeof(address);
    // With port 0 the number is known only after the bind, so getsockname reads it back into
    // address.
    const bool bound = probe != INVALID_SOCKET && ::bind(probe, (sockaddr*) &address, sizeof(address)) == 0 &&
                       ::getsockname(probe, (sockaddr*) &address, &length) == 0;
    if (probe != INVALID_SOCKET)
        ::closesocket(probe);
    return bound ? ntohs(address.sin_port) : 0;
}

}

bool SwarmMember::Start(const std::wstring& parent, const std::wstring& name, const std::wstring& arguments)
{
    mFolder = parent + L"\\" + name;
    ::CreateDirectoryW(mFolder.c_str(), nullptr);
    const std::wstring line = std::wstring(_SWARM_PEER) + L" --folder \"" + mFolder + L"\" " + arguments;
    return mProcess.Start(line.c_str(), mFolder.c_str());
}

bool SwarmMember::HasLine(const std::string& prefix, std::string* rest) const
{
    // The newline put in front lets the first line match like the others, and the prefix match
    // only at the start of a line.
    const std::string status = "\n" + ReadStatus(mFolder);
    const size_t at = status.find("\n" + prefix);
    if (at == std::string::npos)
        return false;
    // A line without its newline may still be half written and does not count yet.
    const size_t end = status.find('\n', at + 1);
    if (end == std::string::npos)
        return false;
    if (rest != nullptr)
        *rest = status.substr(at + 1 + prefix.size(), end - at - 1 - prefix.size());
    return true;
}

bool SwarmMember::WaitForLine(const std::string& prefix, std::string* rest, _dword beyond)
{
    // A reported failure ends the wait early; the second HasLine then tells whether the wanted
    // line came or the member failed.
    return TestSupport::WaitForBeyond(beyond, [&] { return HasLine(prefix, rest) || HasLine("failed"); }) &&
           HasLine(prefix, rest);
}

bool SwarmMember::Stop()
{
    HANDLE stop = ::CreateFileW((mFolder + L"\\stop").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stop != INVALID_HANDLE_VALUE)
        ::CloseHandle(stop);
    // Starts as a failure, so only an exit code of 0 that was really delivered counts as success.
    _dword code = 1;
    return mProcess.WaitForExit(TestSupport::_GENEROUS_WAIT, code) && code == 0;
}

int RunPackTool(const std::wstring& arguments, const std::wstring& folder)
{
    TestSupport::ChildProcess tool;
    const std::wstring line = std::wstring(_PACK_TOOL) + L" " + arguments;
    _dword code = 0;
    if (!tool.Start(line.c_str(), folder.c_str()) || !tool.WaitForExit(TestSupport::_GENEROUS_WAIT, code))
        return -1;
    return (int) code;
}

_word StartTracker(TestSupport::ChildProcess& tracker, const std::wstring& folder, _word port)
{
    // The tracker hosts UDP, so the port needs to be free over UDP only.
    if (port == 0)
        port = FreeLoopbackPort(false);
    const std::wstring versions = folder + L"\\versions";
    ::CreateDirectoryW(versions.c_str(), nullptr);
    const std::wstring line = std::wstring(_TRACKER) + L" --host udp://127.0.0.1:" + std::to_wstring(port) +
                              L" --versions \"" + versions + L"\"";
    // Port 0 here means that no free port was found, and the tracker is then not started.
    return port != 0 && tracker.Start(line.c_str(), folder.c_str()) ? port : 0;
}

_word FreeLoopbackPort(bool both)
{
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    _word port = 0;
    // A port free over UDP may be taken over TCP; it is then dropped and the system asked for
    // another, up to 100 times, after which the result is 0.
    for (int attempt = 0; attempt < 100 && port == 0; attempt++)
    {
        port = BindLoopback(SOCK_DGRAM, 0);
        if (both && port != 0 && BindLoopback(SOCK_STREAM, port) != port)
            port = 0;
    }
    ::WSACleanup();
    return port;
}

}

#include "tests/Support/WindowPicture.h"

#include <windows.h>

#include <string>

namespace TestSupport
{

namespace
{

// The grabber is a program of the host system, started through the
// compatibility layer by its host path.
const _char* const _GRABBER = L"Z:\\usr\\bin\\import";
const _dword _GRABBER_LIMIT = 30000;
const _dword _STEADY_POLLS = 20;

_dword FileSize(const _char* file)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return ::GetFileAttributesExW(file, GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

// The host path of a Windows path (drive letters map under the host's
// folder of the Windows prefix; Z: is the host's root).
std::wstring HostPath(const _char* file)
{
    _char full[MAX_PATH];
    ::GetFullPathNameW(file, MAX_PATH, full, nullptr);
    typedef char* (CDECL * ToHost)(const _char*);
    ToHost convert = reinterpret_cast<ToHost>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr)
        return full;
    char* host = convert(full);
    if (host == nullptr)
        return full;
    std::wstring path(host, host + strlen(host));
    ::HeapFree(::GetProcessHeap(), 0, host);
    return path;
}

}

void PumpWaitingMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

bool PumpUntil(const std::function<bool()>& done, _dword milliseconds)
{
    const DWORD start = ::GetTickCount();
    for (;;)
    {
        PumpWaitingMessages();
        if (done())
            return true;
        if (::GetTickCount() - start >= milliseconds)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::wstring PicturePath(const _char* name)
{
    _char program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    folder = folder.substr(0, folder.find_last_of(L'\\'));
    folder = folder.substr(0, folder.find_last_of(L'\\')) + L"\\pictures";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name;
}

_bool TakeScreenPicture(const _char* file)
{
    ::DeleteFileW(file);
    std::wstring command = std::wstring(L"\"") + _GRABBER + L"\" -window root \"" + HostPath(file) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(_GRABBER, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return _false;
    // The screen keeps painting while the grabber reads it. A host program's
    // end is not seen through its handle: the picture is done when its file
    // has stopped growing.
    _dword last = 0, steady = 0;
    const bool done = PumpUntil([&]() {
        const _dword size = FileSize(file);
        steady = size != 0 && size == last ? steady + 1 : 0;
        last = size;
        return ::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 || steady >= _STEADY_POLLS;
    }, _GRABBER_LIMIT);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return done && FileSize(file) != 0;
}

}

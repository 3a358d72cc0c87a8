// A child program for the process-start tests: writes its own path and the
// registry variables it inherited into the file named by its first argument,
// one "NAME=VALUE" line each ("NAME unset" when missing), as UTF-16 text, then
// signals the named event given as its second argument.
#include <windows.h>
#include <shellapi.h>

namespace
{

const wchar_t* const sNames[] = {
    L"TessikResourceManager", L"TessikNetworkManager", L"TessikTrace", L"TessikMath", L"TessikScriptSystem",
};

void WriteText(HANDLE file, const wchar_t* text)
{
    DWORD written = 0;
    ::WriteFile(file, text, (DWORD) (::lstrlenW(text) * sizeof(wchar_t)), &written, nullptr);
}

void WriteVariable(HANDLE file, const wchar_t* name)
{
    wchar_t value[1024];
    WriteText(file, name);
    const DWORD length = ::GetEnvironmentVariableW(name, value, 1024);
    WriteText(file, length > 0 && length < 1024 ? L"=" : L" unset");
    if (length > 0 && length < 1024)
        WriteText(file, value);
    WriteText(file, L"\r\n");
}

}

int main()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc < 3)
        return 2;
    HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    wchar_t path[1024];
    ::GetModuleFileNameW(nullptr, path, 1024);
    WriteText(file, L"Program=");
    WriteText(file, path);
    WriteText(file, L"\r\n");
    for (const wchar_t* name : sNames)
        WriteVariable(file, name);
    ::CloseHandle(file);
    HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (done != nullptr)
    {
        ::SetEvent(done);
        ::CloseHandle(done);
    }
    return 0;
}

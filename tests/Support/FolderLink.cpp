/*
 * Makes a directory link and removes it again, choosing between two ways by whether kernel32.dll
 * exports Wine's path conversion. With it, paths are converted to host names and the link is made
 * and removed by direct Linux system calls; without it, the Windows API does the work. The
 * destructor makes the same choice anew and acts only if the link was made.
 */
#include "tests/Support/FolderLink.h"

#include <windows.h>

namespace TestSupport
{

namespace
{

// The returned string comes from the process heap; callers here free it with HeapFree.
typedef char* (__cdecl* UnixFileName)(const wchar_t* path);

// Wine names its path conversion this way; Windows has no such export.
UnixFileName WineUnixFileName()
{
    return (UnixFileName) (void*) ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
}

// A system call of the 32-bit Linux process that Wine runs in.
int HostCall(int number, const char* first, const char* second)
{
    int result;
    // The number goes in eax, the arguments in ebx and ecx; eax returns the result, negative on
    // error. The memory clobber makes the compiler store the strings before the kernel reads them.
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
    return result;
}

const int _HOST_UNLINK = 10;
const int _HOST_SYMLINK = 83;

bool MakeHostLink(UnixFileName unixName, const wchar_t* target, const wchar_t* link)
{
    char* hostTarget = unixName(target);
    char* hostLink = unixName(link);
    const bool made = hostTarget != nullptr && hostLink != nullptr && HostCall(_HOST_SYMLINK, hostTarget, hostLink) == 0;
    ::HeapFree(::GetProcessHeap(), 0, hostTarget);
    ::HeapFree(::GetProcessHeap(), 0, hostLink);
    return made;
}

void RemoveHostLink(UnixFileName unixName, const wchar_t* link)
{
    char* hostLink = unixName(link);
    if (hostLink != nullptr)
        HostCall(_HOST_UNLINK, hostLink, nullptr);
    ::HeapFree(::GetProcessHeap(), 0, hostLink);
}

bool MakeWindowsLink(const wchar_t* target, const wchar_t* link)
{
    // Not declared for the system version the engine targets.
    typedef BOOLEAN(WINAPI * CreateLink)(const wchar_t* link, const wchar_t* target, DWORD flags);
    // Null on systems without the function, which counts as a link not made.
    CreateLink createLink =
        (CreateLink) (void*) ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "CreateSymbolicLinkW");
    const DWORD _DIRECTORY_LINK = 0x1;
    const DWORD _UNPRIVILEGED_LINK = 0x2;
    // The API takes the link first and the target second, the reverse of this function.
    return createLink != nullptr && createLink(link, target, _DIRECTORY_LINK | _UNPRIVILEGED_LINK) != 0;
}

}

FolderLink::FolderLink(const wchar_t* target, const wchar_t* link) : mMade(false)
{
    ::lstrcpynW(mLink, link, 1024);
    UnixFileName unixName = WineUnixFileName();
    mMade = unixName != nullptr ? MakeHostLink(unixName, target, link) : MakeWindowsLink(target, link);
}

// Both ways of removal act on the link itself, so the target folder and its files stay.
FolderLink::~FolderLink()
{
    if (!mMade)
        return;
    UnixFileName unixName = WineUnixFileName();
    if (unixName != nullptr)
        RemoveHostLink(unixName, mLink);
    else
        ::RemoveDirectoryW(mLink);
}

}

/*
 * Gives the fuzzing process a scratch folder with a resource archive mounted in it, and replaces
 * single resources there between inputs. SetUp must run before Path or Store, since it builds the
 * path and mounts the archive. The removal is registered only once the mount has succeeded.
 */
#include "tests/Fuzz/Settings/ShellFolder.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

namespace Fuzz
{

namespace
{

std::wstring sPath;

// At the process's end: the managers go, then the folder with everything in it.
void Remove()
{
    Tessik::ReleaseAllSingletons();
    // Windows does not delete a process's current folder, so the process first moves out to the
    // temp folder.
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    ::SetCurrentDirectoryW(temp);
    Tessik::FileSystem::DeleteDir(sPath.c_str());
}

}

void ShellFolder::SetUp()
{
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so process 1234 gets "fuzz-shell-1234" directly
    // below the temp folder.
    sPath = std::wstring(temp) + L"fuzz-shell-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(sPath.c_str(), _null);
    Tessik::IResourceManager* resources = _null;
    if (::SetCurrentDirectoryW(sPath.c_str()))
        resources = Tessik::CreateResourceManager();
    if (resources == _null || (!resources->OpenFileArchive(L"VKShell", L"VKShell") &&
                               !resources->CreateFileArchive(L"VKShell", L"VKShell")))
    {
        printf("fuzz: the launcher's archive cannot be mounted in %ls\n", sPath.c_str());
        exit(2);
    }
    atexit(Remove);
}

const std::wstring& ShellFolder::Path()
{
    return sPath;
}

void ShellFolder::Store(const wchar_t* name, const _byte* data, _dword length)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    resources->DeleteResource(name);
    if (length > 0)
        resources->SaveResourceData(name, data, length, _null);
}

}

#include "VKShell/Update/VKShellSelfUpdate.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Faces/IResourceManager.h"

#include <windows.h>

namespace VKShellUpdate
{

const _char* const _LAUNCHER_RESOURCE = L"VKShell_NDX_XJ.exe";
const _char* const _HELPER_FILE = L"HelperDll.dll";
const _char* const _HELPER_RESOURCE = L"HELPERDLL";

namespace
{

const _char* const _PATCH_SUFFIX = L".exepatch";
const _char* const _RUNDLL = L"\\rundll32.exe";
const _char* const _HELPER_ENTRY = L",_MoveAndRun@16 ";

// The manifest's launcher: its stored name and named checksum.
struct LauncherEntry
{
    Tessik::String mRealName;
    Tessik::MD5Code mChecksum;
};

// The files of one self-update, all by full path.
struct UpdateFiles
{
    Tessik::String mPatch;
    Tessik::String mHelper;
};

// 1 when the manifest lists a launcher whose named checksum differs from the
// running executable's.
_bool FindNewLauncher(Tessik::IResourceManager& resources, const Tessik::String& exe, LauncherEntry& entry)
{
    const _char* realName = resources.GetRealName(_LAUNCHER_RESOURCE, _null, &entry.mChecksum, _null, _null);
    if (realName == _null || entry.mChecksum == Tessik::MD5Code())
        return _false;
    entry.mRealName = realName;
    Tessik::MD5Code running;
    return !Tessik::FileSystem::GetNamedFileChecksum(exe, entry.mRealName, running) || running != entry.mChecksum;
}

// The new launcher's bytes; 0 when they cannot be read or do not carry the
// manifest's named checksum.
_bool LoadNewLauncher(Tessik::IResourceManager& resources, const LauncherEntry& entry, Tessik::ByteBuffer& bytes)
{
    if (!resources.LoadResource(_LAUNCHER_RESOURCE, bytes, _true))
        return _false;
    Tessik::MD5Code loaded;
    Tessik::MD5::ComputeNamed(entry.mRealName, bytes.GetData(), bytes.GetSize(), loaded);
    if (loaded == entry.mChecksum)
        return _true;
    Tessik::Trace::PrintError(L"[SHELL] The new launcher does not match its manifest checksum\r\n");
    return _false;
}

// The patch file (the executable's file name and ".exepatch") and the helper,
// both in the start folder.
UpdateFiles NameUpdateFiles(const VKShellContext& context, const Tessik::String& exe)
{
    UpdateFiles files;
    const Tessik::String folder = context.mStartFolder + L"\\";
    files.mPatch = folder + Tessik::StringFormatter::GetFileName(exe, _true, _false) + _PATCH_SUFFIX;
    files.mHelper = folder + _HELPER_FILE;
    return files;
}

// 1 when the patch file carries the manifest's named checksum and the helper
// equals the embedded one.
_bool AreUpdateFilesIntact(const UpdateFiles& files, const LauncherEntry& entry)
{
    Tessik::MD5Code patch;
    if (!Tessik::FileSystem::GetNamedFileChecksum(files.mPatch, entry.mRealName, patch) || patch != entry.mChecksum)
    {
        Tessik::Trace::PrintError(L"[SHELL] The patch file does not match its manifest checksum\r\n");
        return _false;
    }
    if (Tessik::FileSystem::IsResourceFile(_HELPER_RESOURCE, files.mHelper))
        return _true;
    Tessik::Trace::PrintError(L"[SHELL] The helper file does not match the embedded helper\r\n");
    return _false;
}

// Writes the patch file and the helper in the start folder (made current) and
// checks both as written.
_bool WriteUpdateFiles(const VKShellContext& context, const UpdateFiles& files, const Tessik::ByteBuffer& bytes,
                       const LauncherEntry& entry)
{
    Tessik::FileSystem::SetCurrentDir(context.mStartFolder);
    if (Tessik::FileSystem::Save(bytes.GetSize(), bytes.GetData(), files.mPatch) &&
        Tessik::FileSystem::ExtractResource(_HELPER_RESOURCE, files.mHelper))
        return AreUpdateFilesIntact(files, entry);
    Tessik::Trace::PrintError(L"[SHELL] The self update files cannot be written\r\n");
    return _false;
}

void RemoveUpdateFiles(const UpdateFiles& files)
{
    Tessik::FileSystem::Delete(files.mPatch);
    Tessik::FileSystem::Delete(files.mHelper);
}

// A path that the helper's command line carries unchanged: not empty, within
// the platform's path limit, without the separator "|" and without quotes.
_bool IsCommandPath(const Tessik::String& path)
{
    return path.Length() > 0 && path.Length() < MAX_PATH && path.IndexOf(L'|') == (_dword) -1 &&
           path.IndexOf(L'"') == (_dword) -1;
}

}

_bool FormatHelperCommand(const Tessik::String& helper, const Tessik::String& patch, const Tessik::String& exe,
                          HelperCommand& command)
{
    const Tessik::String system = Tessik::System::GetSystemDir();
    if (system.Length() == 0 || !IsCommandPath(helper) || !IsCommandPath(patch) || !IsCommandPath(exe))
    {
        Tessik::Trace::PrintError(L"[SHELL] Self update refused : unusable path in %s|%s\r\n",
                                  (const _char*) patch, (const _char*) exe);
        return _false;
    }
    command.mProgram = system + _RUNDLL;
    command.mArguments = Tessik::String(L"\"") + helper + L"\"" + _HELPER_ENTRY + patch + L"|" + exe;
    return _true;
}

int SelfUpdate(VKShellContext& context)
{
    if (context.mLaunchSettings.mKeepOldFile != 0)
        return 1;
    Tessik::IResourceManager* resourcemanager = Tessik::GetResourceManagerSingleton();
    TESSIK_ASSERT(resourcemanager != _null);
    const Tessik::String exe = Tessik::System::GetProcessFileName();
    LauncherEntry entry;
    Tessik::ByteBuffer bytes;
    if (resourcemanager == _null || exe.Length() == 0 || !FindNewLauncher(*resourcemanager, exe, entry) ||
        !LoadNewLauncher(*resourcemanager, entry, bytes))
        return 1;
    const UpdateFiles files = NameUpdateFiles(context, exe);
    HelperCommand command;
    if (!FormatHelperCommand(files.mHelper, files.mPatch, exe, command) ||
        !WriteUpdateFiles(context, files, bytes, entry))
    {
        RemoveUpdateFiles(files);
        return 1;
    }
    Tessik::Trace::Print(L"[SHELL] Self update : %s %s\r\n", (const _char*) command.mProgram,
                         (const _char*) command.mArguments);
    context.UnloadGameLibrary();
    VKShellLobby::GetSingleton()->ReleaseFramework();
    Tessik::ReleaseAllSingletons();
    if (!Tessik::System::StartProcess(command.mProgram, command.mArguments, context.mStartFolder))
        Tessik::Trace::PrintError(L"[SHELL] The self update helper could not be started\r\n");
    return 0;
}

}

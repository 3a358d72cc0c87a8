// The game versions present on disk: which one can be played, the record of a
// downloaded one, and the manifest in use.
#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/System/System.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace
{

// The archives are asked for this fixed name, while the running executable is read by its real
// path, so a renamed launcher is still compared by its bytes.
const _char* const _LAUNCHER = L"VKShell_NDX_XJ.exe";

// 1 unless the archives hold a launcher whose bytes differ from the running
// executable's file.
_bool LauncherMatches(Tessik::IResourceManager* resources)
{
    using Tessik::FileSystem;
    using Tessik::System;
    Tessik::ByteBuffer exedata;
    if (!resources->LoadResource(_LAUNCHER, exedata, _true))
        return _true;
    // An executable that cannot be read leaves exedata2 empty: no match.
    Tessik::ByteBuffer exedata2;
    TESSIK_ASSERT( FileSystem::Open( System::GetProcessFileName( ), exedata2 ) );
    // The sizes are compared first, so memcmp cannot read past the end of the shorter buffer.
    return exedata.GetSize() == exedata2.GetSize() &&
           memcmp(exedata.GetData(), exedata2.GetData(), exedata.GetSize()) == 0;
}

// 1 when the manifest's bytes carry the recorded MD5 text.
_bool ManifestMatches(Tessik::IResourceManager* resources, const LocalVersionEntry& entry)
{
    Tessik::ByteBuffer bytes;
    if (!resources->LoadResource(entry.mObject2, bytes, _true))
    {
        Tessik::Trace::Print(L"[SHELL] Local manifest not existing\r\n");
        return _false;
    }
    Tessik::MD5Code code;
    Tessik::MD5::Compute(bytes.GetData(), bytes.GetSize(), code);
    // The recorded text is parsed into a code and the codes are compared, not the two texts.
    if (code == Tessik::MD5Code::Parse(entry.mObject3))
        return _true;
    Tessik::Trace::Print(L"[SHELL] Local manifest not match checksum\r\n");
    return _false;
}

}

// The checks run in a fixed order: version number, manifest MD5, then the checks made after the
// manifest is loaded. A result of 1 leaves that manifest loaded for the caller. A failure before
// the load has nothing to undo, and one after it must clear the manifest before returning.
_bool VKShellContext::CheckLocalEntry(const LocalVersionEntry& entry, _dword forced)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    Tessik::Trace::Print(L"[SHELL] Check local version %s(%s)\r\n", Tessik::TraceText(entry.mObject2).Get(),
                         Tessik::TraceText(entry.mObject3).Get());
    // A forced value of 0 means that no version is forced, and the lobby's list decides. Otherwise
    // the list is not asked and only the equal number passes: with 0x00010002 forced, an entry of
    // 0x00010003 is skipped.
    if (forced == 0 && !ListsLobbyVersion(VersionOf(entry)))
    {
        Tessik::Trace::Print(L"[SHELL] Server not support version %.8X\r\n", VersionOf(entry));
        return _false;
    }
    if (forced != 0 && VersionOf(entry) != forced)
    {
        Tessik::Trace::Print(L"[SHELL] Skip none-debug version %.8X\r\n", VersionOf(entry));
        return _false;
    }
    if (resources == _null || !ManifestMatches(resources, entry))
        return _false;
    resources->LoadManifest(entry.mObject2, _null, _false);
    // Keeping old files relaxes two checks: the launcher comparison is skipped, and the
    // completeness check gets 0 as its second argument.
    const _bool keepOldFile = mLaunchSettings.mKeepOldFile != 0;
    if (!keepOldFile && !LauncherMatches(resources))
    {
        resources->ClearManifest();
        Tessik::Trace::Print(L"[SHELL] Local exe not match checksum\r\n");
        return _false;
    }
    const _char* excluded = mLaunchSettings.mDownloadPDB != 0 ? L"" : L".pdb";
    if (!resources->CheckManifestResources(_true, !keepOldFile, excluded))
    {
        resources->ClearManifest();
        Tessik::Trace::Print(L"[SHELL] Local version not complete\r\n");
        return _false;
    }
    return _true;
}

// The first entry that passes wins, so the order of mLocalVersions is the order of preference.
// When none passes, the task id and the manifest in use stay as they were.
_bool VKShellContext::CheckLocalVersion()
{
    // An empty text gives 0, which CheckLocalEntry takes as no forced version; a text that parses
    // to 0 has the same effect.
    const _dword forced = mForcedVersion.Length() != 0 ? ParseVersion(mForcedVersion) : 0;
    for (_dword i = 0; i < mLocalVersions.Number(); i++)
    {
        if (!CheckLocalEntry(mLocalVersions[i], forced))
            continue;
        Tessik::Trace::Print(L"[SHELL] Local version is valid\r\n");
        // This manifest came from disk, so the id is set to the -1 marker and not to a download
        // task.
        mManifestTaskID = (_dword) -1;
        mManifestInUse = mLocalVersions[i].mObject2;
        return _true;
    }
    return _false;
}

// The manifest path, compared without case, identifies an entry: recording "a.man" after "A.man"
// updates the one entry in place. The stored MD5 is the value that ManifestMatches later compares
// with the file, so it is computed from the bytes just loaded. Both branches save the settings at
// once.
void VKShellContext::RecordLocalVersion(_dword version, const _char* manifest)
{
    using Tessik::GetResourceManagerSingleton;
    Tessik::ByteBuffer manifestdata;
    const _char* filename = manifest;
    if (GetResourceManagerSingleton() == _null)
        return;
    // A manifest that cannot be read leaves the buffer empty: nothing to record.
    TESSIK_ASSERT( GetResourceManagerSingleton( )->LoadResource( filename, manifestdata ) );
    if (manifestdata.GetSize() == 0)
        return;
    Tessik::MD5Code code;
    Tessik::MD5::Compute(manifestdata.GetData(), manifestdata.GetSize(), code);
    const Tessik::String text = code.ToString();
    for (_dword i = 0; i < mLocalVersions.Number(); i++)
    {
        if (!mLocalVersions[i].mObject2.EqualsNoCase(manifest))
            continue;
        mLocalVersions[i].mObject1 = version;
        mLocalVersions[i].mObject3 = text;
        SaveShellConfig();
        return;
    }
    // Index 0 makes CheckLocalVersion try the new record before the older ones, until the next
    // LoadShellConfig sorts the list.
    mLocalVersions.Insert(LocalVersionEntry(version, Tessik::String(manifest), text), 0);
    SaveShellConfig();
}

void VKShellContext::LoadManifest(const _char* file)
{
    mManifestTaskID = (_dword) -1;
    Tessik::IResourceManager* resourcemanager = Tessik::GetResourceManagerSingleton();
    const _char* filename = file;
    if (resourcemanager == _null)
        return;
    // Only the first manifest is named in mManifestInUse. Later ones are loaded with the last
    // argument set, and the name stays that of the first.
    if (mManifestInUse.Length() == 0)
    {
        TESSIK_ASSERT( resourcemanager->LoadManifest( filename ) );
        mManifestInUse = file;
        return;
    }
    TESSIK_ASSERT( resourcemanager->LoadManifest( filename, _null, _true ) );
}

/*
 * Mounts a game version's packages as archives of the shared resource manager. MountArchives and
 * MountManifestPackages differ only in where the names come from; both hand them one at a time to
 * MountPackage, which chooses pack or folder. The names are relative, so MountGameFolder has to
 * make the game folder current before packages are mounted there.
 */
#include "VKShell/Context/VKShellUpdateArchives.h"
#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellUpdate
{

void MountPackage(const VKShellContext& context, Tessik::StringPtr name)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return;
    if (resources->FindArchive(name) != _null)
    {
        Tessik::Trace::Print(L"[SHELL] Skip archive %s\r\n", Tessik::TraceText(name).Get());
        return;
    }
    if (context.mLaunchSettings.mNoPackage != 0)
    {
        // Creating is only the fallback for a failed open; the pack branch below follows the same
        // rule.
        if (!resources->OpenFileArchive(name, name))
            resources->CreateFileArchive(name, name);
        return;
    }
    const Tessik::String pack = Tessik::String(name.Text()) + L".qlp";
    if (!resources->OpenPackArchive(pack, name, 0, 0))
        resources->CreatePackArchive(pack, name);
}

void MountArchives(const VKShellContext& context, const Tessik::GameMainManifestInfo& record)
{
    // The unsigned index runs from the count down to 1 and is used less one: three packages mount
    // as 2, 1, 0, and an empty list ends at once.
    for (_dword i = record.mPackages.Number(); i > 0; i--)
        MountPackage(context, record.mPackages[i - 1]);
}

void MountManifestPackages(const VKShellContext& context)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return;
    for (_dword i = resources->GetPackageNumber(); i > 0; i--)
        MountPackage(context, Tessik::String(resources->GetPackageName(i - 1)));
}

void MountGameFolder(const VKShellContext& context, _bool open)
{
    // The folder must exist before it can be entered, and "." below means whatever folder is
    // current by then.
    Tessik::FileSystem::CreateDir(context.mGameFolder);
    Tessik::FileSystem::SetCurrentDir(context.mGameFolder);
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return;
    if (open)
        resources->OpenFileArchive(L".", L".");
    else
        resources->CreateFileArchive(L".", L".");
    resources->CreateMemArchive(L"QLTEMP", L"qltemp");
}

}

// What the developer options fastrun and standalone start during the second
// pass: a game version taken from the disk or from a named manifest, without
// the lobby.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Context/VKShellUpdateArchives.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Files/ScopedCurrentDir.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Storage/Faces/IResourceManager.h"

void VKShellContext::StartFastRun(const _char* library, const _char* manifest)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources != _null)
        resources->LoadManifest(manifest, _null, _false);
    LoadGameLibrary(library);
    mGameFolder = Tessik::StringFormatter::GetFilePath(library, _true);
    mLaunchSettings.mFastRun = 1;
    mLaunchSettings.mKeepOldFile = 1;
}

void VKShellContext::FinishDebugConfig()
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    const _bool fastRun = mLaunchSettings.mFastRun != 0;
    if (fastRun && mForcedVersion.Length() != 0 && resources != _null)
        resources->SetManifestVersion(mForcedVersion);
    if (fastRun && mISAddresses.Number() == 0)
        mGameMain = CreateGameMain();
    if (mStandaloneManifest.Length() != 0)
        EnterStandalone();
}

// The standalone version: its manifest and packages from the game folder and
// the game library from those archives only, unless debuglibrary allows a
// loose file. The file servers are handed to the downloader once it exists
// (the update procedure's preparation).
void VKShellContext::EnterStandalone()
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    TESSIK_ASSERT( resources != _null );
    if (resources == _null)
        return;
    Tessik::ScopedCurrentDir inGameFolder(mGameFolder);
    resources->LoadManifest(mStandaloneManifest, _null, _false);
    VKShellUpdate::MountManifestPackages(*this);
    if (mGameLibrary == _null && mDebugLibrary == 0)
        resources->SetLoadLibraryFromDisk(_false);
    LoadGameLibrary(L"VKGameMain.dll");
}

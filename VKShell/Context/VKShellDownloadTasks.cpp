// The context's two download tasks in the resource downloader, which the
// update procedure starts: the target version's manifest, then the game files
// that it lists.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Face/VKShellWindowIds.h"
#include "VKShell/Status/VKShellStatus.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IResourceDownloader.h"

namespace
{

// A task of the resource downloader, started at once; 0 without a downloader.
_dword CreateStartedTask(const _char* name, _dword flags)
{
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    // The 0 returned without a downloader is what both callers test before they add files.
    return downloader != _null ? downloader->CreateDownloadTask(name, _true, flags) : 0;
}

}

void VKShellContext::StartManifestTask(const _char* manifest, const _char* version, const _char* date, _dword size,
                                       const Tessik::MD5Code& md5)
{
    mManifestTaskID = CreateStartedTask(L"VKManifest", 0);
    TESSIK_ASSERT( mManifestTaskID != 0 );
    // A non-zero ID also proves that the downloader exists, so the singleton is used here without
    // its own null check.
    if (mManifestTaskID != 0)
        Tessik::GetResourceDownloaderSingleton()->AddDownloadFile(mManifestTaskID, manifest, &md5, size, _false);
    // The target is recorded even when no task was made; StartGameMainTask later compares it with
    // the manifest in use.
    mTargetManifest = manifest;
    mTargetVersion = version;
    mTargetDate = date;
    // With a manifest already in use, the window keeps what it shows and the new manifest loads
    // without a caption.
    if (mManifestInUse.Length() != 0 || mDialog == _null)
        return;
    IShellWindow::GetSingleton()->ShowCurrentVersion(mDialog, mTargetVersion);
    VKShellStatus::ShowBarCaption(mDialog, VKShellWindow::_MANIFEST_BAR, mTargetVersion, L"SHELLUI_CHECKING");
}

void VKShellContext::StartGameMainTask()
{
    mGameMainTaskID = CreateStartedTask(L"VKGameMain", 2);
    TESSIK_ASSERT( mGameMainTaskID != 0 );
    const _char* excluded = mLaunchSettings.mDownloadPDB != 0 ? L"" : L".pdb";
    // The last argument is true only while keepoldfile is off, which lets stale local copies be
    // deleted.
    if (mGameMainTaskID != 0)
        Tessik::GetResourceDownloaderSingleton()->AddManifestFiles(mGameMainTaskID, excluded,
                                                                   mLaunchSettings.mKeepOldFile == 0);
    // The caption names the target version, so it is shown only if these files belong to it. With
    // 1.250 in use and 1.260 as target, the 1.250 files are queued but no caption appears.
    if (mManifestInUse != mTargetManifest || mDialog == _null)
        return;
    VKShellStatus::ShowBarCaption(mDialog, VKShellWindow::_GAME_FILES_BAR, mTargetVersion, L"SHELLUI_DOWNLOADING");
}

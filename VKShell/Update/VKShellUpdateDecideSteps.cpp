// The update procedure's decision: a playable local version, what to fetch
// towards the target version, and the progress area before the main loop.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Update/VKShellUpdateDecision.h"
#include "VKShell/Update/VKShellUpdateRun.h"
#include "VKShell/Update/VKShellUpdateTasks.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Download/IResourceDownloader.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellUpdate
{

namespace
{

// The version text of the manifest in use; "" when none is loaded.
Tessik::String VersionInUse()
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    const _char* version = resources != _null ? resources->GetManifestVersion() : _null;
    // A missing manager and a missing version both end as "", so callers can compare or format the
    // result without a null test.
    return Tessik::String(version != _null ? version : L"");
}

// Starts the manifest task for run.mUsable, which must therefore hold the final target by now.
void StartTargetManifest(UpdateRun& run)
{
    const Tessik::GameMainManifestInfo& target = run.mUsable;
    Tessik::MD5Code checksum;
    // The hash is copied as raw bytes; the size comes from MD5Code, so mHash must hold at least
    // that many.
    Tessik::Memory::MemCpy(&checksum, target.mHash, sizeof(checksum));
    run.mContext.StartManifestTask(target.mFile, target.mVersion, target.mDate, target.mSize, checksum);
}

// The traces, lines and flags of a decision that fetches something.
void ApplyDecision(UpdateRun& run, const DownloadDecision& decision)
{
    const Tessik::GameMainManifestInfo& target = run.mUsable;
    // Both flags are stored ahead of the early return below, so they are set for each kind of
    // decision, not just for a background update.
    run.mBackground = decision.mBackground;
    run.mGameFilesFollow = decision.mGameFilesFollow;
    if (decision.mKind == DownloadDecision::_UPDATE)
        Tessik::Trace::Print(L"[SHELL] Update to %s[%s]\r\n", Tessik::TraceText(target.mVersion).Get(),
                             Tessik::TraceText(target.mDate).Get());
    if (decision.mKind == DownloadDecision::_MANIFEST_ONLY)
        Tessik::Trace::Print(L"[SHELL] Background download %s[%s]\r\n", Tessik::TraceText(target.mVersion).Get(),
                             Tessik::TraceText(target.mDate).Get());
    // The other kinds end with their trace; only a background update goes on to change the
    // window's background line and percentage.
    if (decision.mKind != DownloadDecision::_BACKGROUND)
        return;
    IShellWindow* face = IShellWindow::GetSingleton();
    if (decision.mShowBackgroundLine)
        face->ShowBackgroundVersion(run.mWindow, target.mVersion);
    Tessik::Trace::Print(L"[SHELL] Background update to %s[%s]\r\n", Tessik::TraceText(target.mVersion).Get(),
                         Tessik::TraceText(target.mDate).Get());
    // The percentage is asked for by the manifest task's id, which is why StartDownloads starts
    // the task before it applies the decision.
    face->ShowBackgroundPercent(run.mWindow, UpdateProgress(run.mContext.mManifestTaskID, _false));
}

}

void CheckLocalVersions(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    IShellWindow* face = IShellWindow::GetSingleton();
    run.mLocalValid = context.CheckLocalVersion();
    // Without a playable local version both bars are shown and neither the library is loaded nor
    // the login posted. run.mUsable then keeps the target that the earlier steps chose.
    if (!run.mLocalValid)
    {
        face->ShowManifestBar(run.mWindow, _true);
        face->ShowGameFilesBar(run.mWindow, _true);
        return;
    }
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    face->ShowCurrentVersion(run.mWindow, VersionInUse());
    // The library is loaded before the login is posted, so the window is not asked to offer a
    // login while the load is still going on.
    context.LoadGameLibrary(_GAME_LIBRARY);
    IShellWindow::GetSingleton()->PostShowLogin(run.mWindow);
    Tessik::Trace::Print(L"[SHELL] Use local version %s[%s]\r\n", VersionInUse().Text(), resources->GetManifestName());
    // With a playable version at hand the target becomes the latest one. StartDownloads reads
    // mUsable, so this has to happen before it runs.
    run.mUsable = run.mLatest;
}

void StartDownloads(UpdateRun& run)
{
    const Tessik::GameMainManifestInfo& target = run.mUsable;
    const _dword version = VKShellContext::ParseVersion(target.mVersion);
    // The decision weighs the target against the version in use, whether the lobby knows the
    // target, and whether the local version can be played. With no manifest loaded the version in
    // use is "".
    const DownloadDecision decision =
        DecideDownload(target.mVersion, VersionInUse(), run.mContext.IsLobbyVersion(version), run.mLocalValid);
    // Nothing to fetch: no task is started and the run's flags keep their earlier values.
    if (!decision.mStartManifest)
        return;
    StartTargetManifest(run);
    ApplyDecision(run, decision);
}

// The automatic download's share is counted before its percentage shows: a
// complete install shows 100 % at once, never 0 % until the first pass.
void PrepareProgress(UpdateRun& run)
{
    const VKShellContext& context = run.mContext;
    const _dword none = (_dword) -1;
    // An id of -1 means no such task. If either task exists, or background downloads are switched
    // off, the bars and the percentage stay as the earlier steps left them.
    if (context.mManifestTaskID != none || context.mGameMainTaskID != none ||
        context.mLaunchSettings.mNoBackDownload != 0)
        return;
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    // The byte total is read once and used for both the count and the fraction; a second reading
    // could have moved on in between. Without a downloader it is 0.
    const _dword downloaded = downloader != _null ? downloader->GetTotalDownloadBytes() : 0;
    CountAutoDownload(run, downloaded);
    IShellWindow* face = IShellWindow::GetSingleton();
    // No manifest or game-file task exists at this point, so both bars are hidden and the
    // background percentage alone reports the progress.
    face->ShowManifestBar(run.mWindow, _false);
    face->ShowGameFilesBar(run.mWindow, _false);
    face->ShowBackgroundPercent(run.mWindow, run.mAutoDownload.Fraction(downloaded));
}

}

// A completed download task of the update procedure: a fetched manifest is
// loaded and its game files follow; fetched game files switch the version in,
// record it, look for a new launcher and load the game library.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Status/VKShellStatus.h"
#include "VKShell/Update/VKShellSelfUpdate.h"
#include "VKShell/Update/VKShellUpdateRun.h"
#include "VKShell/Update/VKShellUpdateTasks.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Storage/Faces/IResourceManager.h"

namespace VKShellUpdate
{

namespace
{

// The downloaded version becomes the manifest in use, without the library of
// the old one.
void SwitchVersion(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    VKShellStatus::ShowLoadingLine(run.mWindow);
    Tessik::Trace::Print(L"[SHELL] Switching version to %s\r\n", Tessik::TraceText(context.mTargetVersion).Get());
    IShellWindow::GetSingleton()->ShowCurrentVersion(run.mWindow, context.mTargetVersion);
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources != _null)
        resources->ClearManifest();
    context.mManifestInUse = L"";
    context.LoadManifest(context.mTargetManifest);
    context.UnloadGameLibrary();
}

// The game files are complete; 0 when a new launcher is being installed.
_bool FinishGameFiles(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    if (context.mManifestInUse != context.mTargetManifest)
        SwitchVersion(run);
    context.RecordLocalVersion(VKShellContext::ParseVersion(context.mTargetVersion), context.mTargetManifest);
    if (SelfUpdate(context) == 0)
    {
        context.mQuitPending = 1;
        IShellWindow::GetSingleton()->EndFromShellThread(run.mWindow, 0);
        return _false;
    }
    context.LoadGameLibrary(_GAME_LIBRARY);
    IShellWindow::GetSingleton()->PostShowLogin(run.mWindow);
    return _true;
}

}

_bool FinishTask(UpdateRun& run, _dword task)
{
    VKShellContext& context = run.mContext;
    if (run.mGameFilesFollow)
    {
        VKShellStatus::ShowLoadingLine(run.mWindow);
        context.mLoading = 1;
        VKShellStatus::DisableLogin(run.mWindow);
    }
    const _bool manifest = task == context.mManifestTaskID;
    ReleaseFinishedTask(manifest ? context.mManifestTaskID : context.mGameMainTaskID);
    if (manifest)
    {
        context.LoadManifest(context.mTargetManifest);
        if (run.mGameFilesFollow)
            context.StartGameMainTask();
    }
    else if (!FinishGameFiles(run))
        return _false;
    context.mLoading = 0;
    VKShellStatus::EnableLoginWhenFilled(run.mWindow);
    return _true;
}

}

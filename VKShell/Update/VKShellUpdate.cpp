#include "VKShell/Update/VKShellUpdate.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Face/IShellWindow.h"
#include "VKShell/Update/VKShellUpdateRun.h"

namespace VKShellUpdate
{

namespace
{

// The target version, the file server's records, the local check and the
// downloads; 0 when the procedure ends here (the window went, or the version
// may not be played).
_bool DecideVersion(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    run.mTargetVersion = context.mForcedVersion.Length() != 0 ? context.mForcedVersion : context.GetLatestVersion();
    if (context.mLaunchSettings.mFastRun != 0 || context.mStandaloneManifest.Length() != 0)
    {
        IShellWindow::GetSingleton()->PostShowLogin(run.mWindow);
        return _true;
    }
    if (!FetchServerVersions(run))
        return _false;
    DeleteStaleManifest(run);
    if (!CheckLobbySupport(run))
        return _false;
    CheckLocalVersions(run);
    StartDownloads(run);
    return _true;
}

}

int UpdateProc(_dword window, _dword)
{
    VKShellContext& context = *VKShellContext::GetSingleton();
    UpdateRun run(context, (HWND) (DWORD_PTR) window);
    PrepareGameFolder(run);
    if (!CheckEnvironment(run) || !WaitForLobby(run) || !DecideVersion(run))
        return 0;
    PrepareProgress(run);
    RunMainLoop(run);
    return 0;
}

}

// The update procedure's first steps: the game folder, the checks of the
// machine, and the wait for the lobby's version list.
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Context/VKShellUpdateArchives.h"
#include "VKShell/Lobby/VKShellLobby.h"
#include "VKShell/Status/VKShellStatus.h"
#include "VKShell/Update/VKShellSelfUpdate.h"
#include "VKShell/Update/VKShellUpdatePrepare.h"
#include "VKShell/Update/VKShellUpdateRun.h"
#include "VKShell/Update/VKShellUpdateWait.h"

#include "Source/Common/Files/FileSystem.h"
#include "Source/Common/System/System.h"

namespace VKShellUpdate
{

namespace
{

// The DirectX release the game needs, as the system services number it.
const _dword _NEEDED_DIRECTX = 5;

// The error line for key, then nothing until the window is gone.
_bool StopWithError(UpdateRun& run, Tessik::StringPtr key)
{
    VKShellStatus::ShowErrorLine(run.mWindow, key, _false);
    WaitForWindowEnd(run.mContext);
    return _false;
}

}

void PrepareGameFolder(UpdateRun& run)
{
    MountGameFolder(run.mContext, _false);
    PrepareDownloader(run.mContext);
    Tessik::FileSystem::Delete(_LAUNCHER_RESOURCE);
}

_bool CheckEnvironment(UpdateRun& run)
{
    if (Tessik::System::GetDirectXVersion() != _NEEDED_DIRECTX)
        return StopWithError(run, L"SHELLUI_BADDIRECTX");
    if (!Tessik::FileSystem::IsWritable(Tessik::FileSystem::GetCurrentDir()))
        return StopWithError(run, L"SHELLUI_NOACCESS");
    return _true;
}

_bool WaitForLobby(UpdateRun& run)
{
    VKShellContext& context = run.mContext;
    if (context.mStandaloneManifest.Length() != 0)
        return _true;
    VKShellLobby::GetSingleton()->ConnectLobby();
    if (context.mDialog == _null)
        return _false;
    while (context.mVersionListReceived == 0)
    {
        Pump();
        if (!WaitStep(context, _SHORT_WAIT))
            return _false;
    }
    return _true;
}

}

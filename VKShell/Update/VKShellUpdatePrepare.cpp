/*
 * Puts the downloader into a known state, with the automatic download turned on only for a
 * standalone manifest that comes with file servers.
 */
#include "VKShell/Update/VKShellUpdatePrepare.h"
#include "VKShell/Context/VKShellContext.h"
#include "VKShell/Lobby/VKShellLobby.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Storage/Download/IResourceDownloader.h"

namespace VKShellUpdate
{

namespace
{

// The file servers of the developer options, handed over as the lobby's are;
// 1 when there was one.
_bool AddOptionFileServers(const VKShellContext& context)
{
    for (_dword i = 0; i < context.mFSAddresses.Number(); i++)
        VKShellLobby::GetSingleton()->AddFSAddress(context.mFSAddresses[i]);
    return context.mFSAddresses.Number() != 0;
}

}

void PrepareDownloader(const VKShellContext& context)
{
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    if (downloader == _null)
        return;
    downloader->SetMountPrefix(L"VK_NDX_XJ");
    // Turned off first, so that the return below leaves it off.
    downloader->SetAutoDownload(0);
    if (context.mStandaloneManifest.Length() == 0)
        return;
    // The left operand hands the servers over, so it stays first: with nobackdownload set they are
    // still added.
    if (AddOptionFileServers(context) && context.mLaunchSettings.mNoBackDownload == 0)
        downloader->SetAutoDownload(1);
}

}

/*
 * Sets up the resource downloader for an update. The mount prefix is set and automatic download
 * switched off in each case; only with a standalone manifest are the developer options' file
 * servers added, and these can switch it on again.
 */
#include "VKShellUpdatePrepare.h"
#include "VKShellAddressText.h"
#include "VKShellContext.h"

#include "Common/Singletons.h"
#include "Common/Trace.h"
#include "Storage/IResourceDownloader.h"

namespace VKShellUpdate
{

namespace
{

// The file servers of the developer options; 1 when there was one.
_bool AddOptionFileServers(const VKShellContext& context, Tessik::IResourceDownloader* downloader)
{
    for (_dword i = 0; i < context.mFSAddresses.Number(); i++)
    {
        const Tessik::String text = VKShellAddressText::Format(context.mFSAddresses[i]);
        Tessik::Trace::Print(L"[SHELL] File server from the developer options : %s\r\n", text.Text());
        downloader->AddServer(text);
    }
    return context.mFSAddresses.Number() != 0;
}

}

void PrepareDownloader(const VKShellContext& context)
{
    Tessik::IResourceDownloader* downloader = Tessik::GetResourceDownloaderSingleton();
    if (downloader == _null)
        return;
    downloader->SetMountPrefix(L"VK_NDX_XJ");
    downloader->SetAutoDownload(0);
    if (context.mStandaloneManifest.Length() == 0)
        return;
    // The servers are added even when mNoBackDownload is set, because the left operand runs first;
    // that setting only keeps automatic download off.
    if (AddOptionFileServers(context, downloader) && context.mLaunchSettings.mNoBackDownload == 0)
        downloader->SetAutoDownload(1);
}

}

/*
 * Creates, configures and releases the shared engine objects and mounts the launcher's own
 * archive. The functions keep no state of their own: they fetch the singleton they need and do
 * nothing when it is missing. CreateSingletons has to run first, because the downloader is built
 * on the network manager and the mounting and loading options act on the resource manager.
 */
#include "VKShell/Entry/VKShellEngine.h"
#include "VKShell/Context/VKShellContext.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Singletons.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Storage/Cache/ResourceCacheFactory.h"
#include "Source/Storage/Download/ResourceDownloaderFactory.h"
#include "Source/Storage/Manager/ResourceManagerFactory.h"

namespace VKShellEngine
{

using Tessik::CreateNetworkManager;
using Tessik::CreateResourceCache;
using Tessik::CreateResourceDownloader;
using Tessik::CreateResourceManager;
using Tessik::GetNetworkManagerSingleton;

void CreateSingletons()
{
    // The creating calls are the macro's arguments, so TESSIK_ASSERT has to evaluate them in every
    // build, or nothing would be created.
    TESSIK_ASSERT( CreateNetworkManager( ) != _null );
    TESSIK_ASSERT( CreateResourceManager( ) != _null );
    TESSIK_ASSERT( CreateResourceCache( ) != _null );
}

void ApplyDebugResource(const VKShellContext& context)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (context.mDebugResource != 0 && resources != _null)
        resources->SetLoadFromDisk(_true);
}

void CreateDownloaders()
{
    if (GetNetworkManagerSingleton() == _null)
        return;
    TESSIK_ASSERT( CreateResourceDownloader( GetNetworkManagerSingleton( )->CreateBTDownloader( 10, 10240 ) ) != _null );
}

void MountShellArchive(const VKShellContext& context)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    if (resources == _null)
        return;
    const LaunchSettings& settings = context.mLaunchSettings;
    // Fastrun alone is enough for the folder form here, whereas MountPackage looks only at
    // nopackage.
    if (settings.mFastRun != 0 || settings.mNoPackage != 0)
    {
        if (!resources->OpenFileArchive(L"VKShell", L"VKShell"))
            resources->CreateFileArchive(L"VKShell", L"VKShell");
        return;
    }
    if (!resources->OpenPackArchive(L"VKShell.qlp", L"VKShell", 0, 0))
        resources->CreatePackArchive(L"VKShell.qlp", L"VKShell");
}

void RestrictLibrariesToArchives(const VKShellContext& context)
{
    Tessik::IResourceManager* resources = Tessik::GetResourceManagerSingleton();
    // This must run after the developer options are read, since a library they loaded or
    // debuglibrary leaves disk loading as it was.
    if (resources != _null && context.mGameLibrary == _null && context.mDebugLibrary == 0)
        resources->SetLoadLibraryFromDisk(_false);
}

void ReleaseSingletons()
{
    Tessik::ReleaseAllSingletons();
}

}

#include "Source/Common/System/Singletons.h"
#include "Common/TraceLine.h"
#include "Source/Common/System/Registry.h"

namespace Tessik
{

namespace
{

// In the order of release: the network manager before the downloader (whose
// destructor touches nothing of the network), storage last because the others
// use it while they shut down.
enum
{
    _DATABASE_MANAGER,
    _NETWORK_MANAGER,
    _RESOURCE_REPLACER,
    _RESOURCE_DOWNLOADER,
    _NEW_GUI_MANAGER,
    _RESOURCE_CACHE,
    _RENDER_DEVICE,
    _SOUND_DEVICE,
    _RESOURCE_MANAGER,
    _SINGLETON_NUMBER,
};

struct SingletonEntry
{
    const _char* mName;
    const _char* mReleasing;
    const _char* mFinished;
};

const SingletonEntry sEntries[_SINGLETON_NUMBER] = {
    { L"TessikDatabaseManager", L"[KL] Releasing DatabaseManager ...\r\n", L"[KL] Release DatabaseManager Finished\r\n" },
    { L"TessikNetworkManager", L"[KL] Releasing NetworkManager ...\r\n", L"[KL] Release NetworkManager Finished\r\n" },
    { L"TessikResourceReplacer", L"[KL] Releasing ResourceReplacer ...\r\n", L"[KL] Release ResourceReplacer Finished\r\n" },
    { L"TessikResourceDownloader", L"[KL] Releasing ResourceDownloader ...\r\n",
      L"[KL] Release ResourceDownloader Finished\r\n" },
    { L"TessikNewGUIManager", L"[KL] Releasing NewGUIManager ...\r\n", L"[KL] Release NewGUIManager Finished\r\n" },
    { L"TessikResourceCache", L"[KL] Releasing ResourceCache ...\r\n", L"[KL] Release ResourceCache Finished\r\n" },
    { L"TessikRenderDevice", L"[KL] Releasing RenderDevice ...\r\n", L"[KL] Release RenderDevice Finished\r\n" },
    { L"TessikSoundDevice", L"[KL] Releasing SoundDevice ... \r\n", L"[KL] Release SoundDevice Finished\r\n" },
    { L"TessikResourceManager", L"[KL] Releasing ResourceManager ...\r\n", L"[KL] Release ResourceManager Finished\r\n" },
};

// This module's proxy of one entry, made on first use and removed at exit.
template <int INDEX>
SingletonProxy& ProxyOf()
{
    static SingletonProxy proxy(sEntries[INDEX].mName);
    return proxy;
}

template <typename T, int INDEX>
T* Published()
{
    return static_cast<T*>(ProxyOf<INDEX>().GetPublished());
}

typedef SingletonProxy& (*ProxyGetter)();

const ProxyGetter sProxies[_SINGLETON_NUMBER] = {
    &ProxyOf<_DATABASE_MANAGER>, &ProxyOf<_NETWORK_MANAGER>, &ProxyOf<_RESOURCE_REPLACER>,
    &ProxyOf<_RESOURCE_DOWNLOADER>, &ProxyOf<_NEW_GUI_MANAGER>, &ProxyOf<_RESOURCE_CACHE>,
    &ProxyOf<_RENDER_DEVICE>, &ProxyOf<_SOUND_DEVICE>, &ProxyOf<_RESOURCE_MANAGER>,
};

void ReleaseSingleton(_dword index)
{
    ISingletonObject* object = static_cast<ISingletonObject*>(sProxies[index]().GetPublished());
    if (object == _null)
        return;
    TracePrint(L"%s", sEntries[index].mReleasing);
    object->DeleteSingleton(1);
    // The object clears its entry itself; clearing again keeps a second release
    // from reaching a destroyed object when it did not.
    SingletonProxy::SetSingleton(_null, sEntries[index].mName);
    TracePrint(L"%s", sEntries[index].mFinished);
}

}

INetworkManager* GetNetworkManagerSingleton()
{
    return Published<INetworkManager, _NETWORK_MANAGER>();
}

IResourceManager* GetResourceManagerSingleton()
{
    return Published<IResourceManager, _RESOURCE_MANAGER>();
}

IResourceCache* GetResourceCacheSingleton()
{
    return Published<IResourceCache, _RESOURCE_CACHE>();
}

IResourceDownloader* GetResourceDownloaderSingleton()
{
    return Published<IResourceDownloader, _RESOURCE_DOWNLOADER>();
}

ISingletonObject* GetResourceReplacerSingleton()
{
    return Published<ISingletonObject, _RESOURCE_REPLACER>();
}

ISingletonObject* GetRenderDeviceSingleton()
{
    return Published<ISingletonObject, _RENDER_DEVICE>();
}

ISingletonObject* GetSoundDeviceSingleton()
{
    return Published<ISingletonObject, _SOUND_DEVICE>();
}

ISingletonObject* GetDatabaseManagerSingleton()
{
    return Published<ISingletonObject, _DATABASE_MANAGER>();
}

ISingletonObject* GetNewGUIManagerSingleton()
{
    return Published<ISingletonObject, _NEW_GUI_MANAGER>();
}

void ReleaseAllSingletons()
{
    for (_dword index = 0; index < _SINGLETON_NUMBER; index++)
        ReleaseSingleton(index);
}

}

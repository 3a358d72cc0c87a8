// The engine singletons as every module of the process finds them: one getter
// per registry name, and the release of all of them at shutdown.
//
// Each getter owns this module's proxy for its name (made on the first call,
// removed at module exit) and returns the published object, or null. A factory
// calls its getter first, then publishes its new object with
// SingletonProxy::SetSingleton; the object's destruction clears the entry.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class INetworkManager;
class IResourceManager;
class IResourceCache;
class IResourceDownloader;

// Slot 0 of every object that ReleaseAllSingletons destroys. It has the shape of
// a deleting destructor of the other compiler: called with flags 1 it destroys
// the object, frees its memory and clears its registry entry.
class ISingletonObject
{
public:
    virtual void DeleteSingleton(_dword flags) = 0;
};

INetworkManager* GetNetworkManagerSingleton();
IResourceManager* GetResourceManagerSingleton();
IResourceCache* GetResourceCacheSingleton();
IResourceDownloader* GetResourceDownloaderSingleton();
// Objects of other modules; the launcher only releases them.
ISingletonObject* GetResourceReplacerSingleton();
ISingletonObject* GetRenderDeviceSingleton();
ISingletonObject* GetSoundDeviceSingleton();
ISingletonObject* GetDatabaseManagerSingleton();
ISingletonObject* GetNewGUIManagerSingleton();

// Destroys every published singleton in the order DatabaseManager,
// NetworkManager, ResourceReplacer, ResourceDownloader, NewGUIManager,
// ResourceCache, RenderDevice, SoundDevice, ResourceManager, each between its
// "[KL] Releasing ..." and "[KL] Release ... Finished" trace lines; absent ones
// are passed over. Main thread, at shutdown.
void ReleaseAllSingletons();

}

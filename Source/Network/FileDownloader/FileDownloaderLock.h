// The lock under which file downloaders run: the published network manager's,
// or null when none is published. A caller that drives a file downloader from
// another thread takes it first (network manager before resource storage).
#pragma once

#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Core/INetworkManager.h"

namespace Tessik
{

inline CriticalSection* GetFileDownloaderLock()
{
    INetworkManager* networkmanager = GetNetworkManagerSingleton();
    return networkmanager != _null ? networkmanager->GetLock() : _null;
}

}

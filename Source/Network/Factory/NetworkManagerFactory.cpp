// The distribution factory of the network manager: what is built on the
// transport, the BT sessions and downloaders and the HTTP file downloader. The
// one file that knows both the transport core and the layers above it. Made
// with the first network manager, it tells resource storage where the lock of
// the file downloaders is.
#include "Source/Common/System/Singletons.h"
#include "Source/Network/BT/Downloader/BTDownloader.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/HTTP/HTTPDownloaderFactory.h"
#include "Source/Storage/Download/FileDownloaderLock.h"

namespace Tessik
{

namespace
{

// The published network manager's lock, or null when none is published.
CriticalSection* PublishedNetworkLock()
{
    INetworkManager* networkmanager = GetNetworkManagerSingleton();
    return networkmanager != _null ? networkmanager->GetLock() : _null;
}

class DistributionFactory final : public IDistributionFactory
{
public:
    DistributionFactory() { SetFileDownloaderLockFinder(&PublishedNetworkLock); }

    IBTSession* CreateBTSession(NetworkManager& manager, _dword session, _dword maxconnections) override
    {
        return BTSession::Create(manager, session, maxconnections);
    }

    IBTSession* FindBTSession(NetworkManager& manager, _dword session) override
    {
        return BTSession::Find(manager, session);
    }

    _dword GetBTSessionID(IBTSession* session) override
    {
        return static_cast<BTSession*>(session)->GetSessionID();
    }

    IFileDownloader* CreateBTDownloader(INetworkManager& manager, _dword session, _dword maxconnections) override
    {
        return BTDownloader::Create(manager, session, maxconnections);
    }

    IFileDownloader* CreateHTTPDownloader() override
    {
        return Tessik::CreateHTTPDownloader();
    }
};

}

IDistributionFactory& GetDistributionFactory()
{
    static DistributionFactory factory;
    return factory;
}

}

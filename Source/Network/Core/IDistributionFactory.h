// Tessik::IDistributionFactory: how the network manager makes what is built on
// the transport (BT sessions, the BT and the HTTP file downloaders) without
// knowing those layers. The manager calls it where its own operations of the
// same name are called, under the same locks.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IBTSession;
class IFileDownloader;
class INetworkManager;
class NetworkManager;

class IDistributionFactory
{
public:
    // A new BT session id in the manager's pool; null when the id is taken.
    virtual IBTSession* CreateBTSession(NetworkManager& manager, _dword session, _dword maxconnections) = 0;
    // The BT session of id session; null when there is none.
    virtual IBTSession* FindBTSession(NetworkManager& manager, _dword session) = 0;
    // The pool id of a session that CreateBTSession made.
    virtual _dword GetBTSessionID(IBTSession* session) = 0;
    // A BT downloader over the BT session of id session.
    virtual IFileDownloader* CreateBTDownloader(INetworkManager& manager, _dword session,
                                                _dword maxconnections) = 0;
    virtual IFileDownloader* CreateHTTPDownloader() = 0;
};

// The process's one factory, defined where the transport and the layers above
// it are both known (Source/Network/Factory); it lives as long as the process.
IDistributionFactory& GetDistributionFactory();

}

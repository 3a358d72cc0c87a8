// Tessik::BTTrackerLinks: the client links of a BT session as the tracker
// role sees them (ITrackerLinks over the session's group 1). The record of a
// link is kept in the link's user data. Runs under the network manager's
// lock, like the session events that call the role.
#pragma once

#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"

namespace Tessik
{

class BTSession;

class BTTrackerLinks : public ITrackerLinks
{
public:
    explicit BTTrackerLinks(BTSession& session);

    _bool SendToLink(_dword connection, const void* data, _dword length) override;
    void CloseLink(_dword connection, _bool notify) override;
    _bool GetLinkAddresses(_dword connection, Address& local, Address& remote) override;
    _dword GetClientLinkNumber() override;
    _dword GetFirstClientLink() override;
    _dword GetNextClientLink(_dword connection) override;
    _dword GetProtocolId() override;
    SharingClient* GetSharingClient(_dword connection) override;
    void SetSharingClient(_dword connection, SharingClient* client) override;
    IResourceManager* GetResources() override;
    const _byte* FindSharedFile(const _byte* hash, StringPtr product, StringPtr path, _dword& size) override;
    void AnswerPeerExchange(_dword connection, _dword id, const void* data, _dword length) override;
    void OnClientLogin(_dword connection) override;
    void OnClientLogout(_dword connection) override;
    void OnPeerRequest(_dword connection, StringPtr path, const _byte* hash, _dword entries) override;

private:
    // 1 when connection is one of the session's client links.
    _bool IsClientLink(_dword connection);

    BTSession& mSession;
};

}

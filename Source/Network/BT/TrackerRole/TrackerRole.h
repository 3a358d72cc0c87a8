// Tessik::TrackerRole: the tracker side of a BT session behind ITrackerRole
// (see there): client logins and their links, the clients' reports and user
// names, and the requests for peers and game manifests.
#pragma once

#include "Source/Common/Text/String.h"
#include "Source/Network/BT/Messages/BTMessage.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederAdmission.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"

#include <memory>

namespace Tessik
{

struct SharingClient;

class TrackerRole : public ITrackerRole
{
public:
    explicit TrackerRole(ITrackerLinks& links);
    ~TrackerRole() override;

    void OnLinkCreated(_dword connection) override;
    void OnLinkDeleted(_dword connection) override;
    void OnMessage(_dword connection, const void* data, _dword length) override;
    void Stop() override;
    _dword GetSeederConnection() override;
    SeederList& GetSeeders() override;
    SeederAdmission& GetAdmission() override;
    IGameManifestVersions& GetVersions() override;
    IClientInfoLog& GetClientInfoLog() override;

private:
    enum
    {
        // Seeders taken from the list for one peer list, and the count below
        // which the list is read a second time.
        _PEER_LIST_SEEDERS = 64,
        _REPEAT_BELOW = 4,
    };

    void OnLogin(_dword connection, const void* data, _dword length);
    // 0 with the link closed when login may not go on.
    _bool AdmitLogin(_dword connection, const BTLoginMessage& login, const Address& remote);
    void BecomeSeeder(_dword connection, const BTLoginMessage& login, const Address& remote);
    void SendServerInfo(_dword connection, const Address& remote);
    void ForgetSeeder(_dword connection);

    void OnClientInfo(_dword connection, const void* data, _dword length);
    void OnUserName(_dword connection, const void* data, _dword length);

    void OnDownloadFile(_dword connection, const void* data, _dword length);
    // The entries of a peer list for a link with the local address.
    _dword FillPeerEntries(PeerListEntry* entries, const Address& local);
    void OnManifestRequest(_dword connection, const void* data, _dword length);
    // Passes a peer exchange request on for a logged-in client; latest: it
    // must also have asked for the latest game manifest.
    void OnPeerExchange(_dword connection, _dword id, const void* data, _dword length, _bool latest);

    // The link's record; null with the error line naming message when none.
    SharingClient* ClientOf(_dword connection, const _char* message);
    void Send(_dword connection, _dword length);
    // The link's remote address; 0 when there is no such link.
    _bool RemoteOf(_dword connection, Address& remote);

    ITrackerLinks& mLinks;
    _dword mSeederConnection;
    Address mSeederAddress;
    SeederList mSeeders;
    SeederAdmission mAdmission;
    std::unique_ptr<IGameManifestVersions> mVersions;
    std::unique_ptr<IClientInfoLog> mClientInfoLog;
    _byte mBuffer[BTMessage::_MAX_MANIFEST_ACK_SIZE];
};

}

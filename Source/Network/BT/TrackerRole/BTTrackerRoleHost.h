// Tessik::BTTrackerRoleHost: the tracker role of one BT session with the view
// of the session's client links that it works over. The role is made on
// first use; until then the session has no tracker tables and knows no
// client. Runs under the network manager's lock.
#pragma once

#include "Common/TessikTypes.h"

#include <memory>

namespace Tessik
{

class BTPeerBase;
class BTSession;
class BTTrackerLinks;
class ITrackerRole;
struct SharingClient;

class BTTrackerRoleHost
{
public:
    BTTrackerRoleHost();
    ~BTTrackerRoleHost();

    // The role over session's client links; made on the first call, when the
    // tracker's seeders start to be mirrored into peers.
    ITrackerRole& GetRole(BTSession& session, BTPeerBase& peers);
    // The record of the client logged in on connection; null when there is
    // none or no role yet.
    const SharingClient* FindClient(_dword connection) const;

private:
    BTTrackerRoleHost(const BTTrackerRoleHost&) = delete;
    BTTrackerRoleHost& operator=(const BTTrackerRoleHost&) = delete;

    // The role goes first: it works over the links.
    std::unique_ptr<BTTrackerLinks> mLinks;
    std::unique_ptr<ITrackerRole> mRole;
};

}

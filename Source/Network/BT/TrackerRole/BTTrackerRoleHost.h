// Tessik::BTTrackerRoleHost: the tracker role of one BT session over the
// session's client links. The role is made on first use; until then the
// session has no tracker tables and knows no client. Runs under the network
// manager's lock.
#pragma once

#include "Common/TessikTypes.h"

#include <memory>

namespace Tessik
{

class BTPeerBase;
class ITrackerLinks;
class ITrackerRole;
struct SharingClient;

class BTTrackerRoleHost
{
public:
    // The role will work over links; the tracker's seeders are mirrored into
    // peers from the role's start on. Both outlive the host.
    BTTrackerRoleHost(ITrackerLinks& links, BTPeerBase& peers);
    ~BTTrackerRoleHost();

    // The role; made on the first call.
    ITrackerRole& GetRole();
    // The record of the client logged in on connection; null when there is
    // none or no role yet.
    const SharingClient* FindClient(_dword connection) const;

private:
    BTTrackerRoleHost(const BTTrackerRoleHost&) = delete;
    BTTrackerRoleHost& operator=(const BTTrackerRoleHost&) = delete;

    ITrackerLinks& mLinks;
    BTPeerBase& mPeers;
    std::unique_ptr<ITrackerRole> mRole;
};

}

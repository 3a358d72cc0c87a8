/*
 * Makes the tracker role on the first GetRole and ties its seeders to the peer base; FindClient
 * never makes it.
 */
#include "Source/Network/BT/TrackerRole/BTTrackerRoleHost.h"

#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"

namespace Tessik
{

BTTrackerRoleHost::BTTrackerRoleHost(ITrackerLinks& links, BTPeerBase& peers) : mLinks(links), mPeers(peers), mRole()
{
}

// Defined here because deleting the role needs the full ITrackerRole, which the header only
// declares.
BTTrackerRoleHost::~BTTrackerRoleHost()
{
}

ITrackerRole& BTTrackerRoleHost::GetRole()
{
    if (mRole == _null)
    {
        mRole.reset(CreateTrackerRole(mLinks));
        // Clients learn the tracker's seeders through the peer exchange.
        mRole->GetSeeders().MirrorInto(&mPeers);
    }
    return *mRole;
}

const SharingClient* BTTrackerRoleHost::FindClient(_dword connection) const
{
    return mRole != _null ? mLinks.GetSharingClient(connection) : _null;
}

}

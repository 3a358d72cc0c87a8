#include "Source/Network/BT/TrackerRole/BTTrackerRoleHost.h"

#include "Source/Network/BT/TrackerRole/BTTrackerLinks.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"

namespace Tessik
{

BTTrackerRoleHost::BTTrackerRoleHost() : mLinks(), mRole()
{
}

BTTrackerRoleHost::~BTTrackerRoleHost()
{
}

ITrackerRole& BTTrackerRoleHost::GetRole(BTSession& session, BTPeerBase& peers)
{
    if (mRole == _null)
    {
        mLinks.reset(new BTTrackerLinks(session));
        mRole.reset(CreateTrackerRole(*mLinks));
        // Clients learn the tracker's seeders through the peer exchange.
        mRole->GetSeeders().MirrorInto(&peers);
    }
    return *mRole;
}

const SharingClient* BTTrackerRoleHost::FindClient(_dword connection) const
{
    return mLinks != _null ? mLinks->GetSharingClient(connection) : _null;
}

}

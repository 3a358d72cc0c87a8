// The tracker role of a BT session: its client links reach the role, and the
// IBTSession slots of the role (seeders, client records, game versions and
// the client info log) go to it.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Network/BT/TrackerRole/ITrackerRole.h"
#include "Source/Network/BT/TrackerRole/SeederList.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"

#include <string.h>

namespace Tessik
{

// Takes the manager lock even when a caller such as AddSeeder already holds it, so the lock has to
// allow nesting on one thread. It is released on return, and the reference is then guarded only by
// a lock the caller holds itself.
ITrackerRole& BTSession::GetTrackerRole()
{
    ScopedLock lock(ManagerLock());
    return mTrackerRole.GetRole();
}

// Opens one host of the address's own type at its own IP, where HostTracker opens TCP and UDP on
// the port alone. The protocol id is stored before Host runs, so it stays changed when hosting
// fails; 0 selects the default.
_bool BTSession::HostTrackerAt(_dword protocolid, const Address& address)
{
    ScopedLock lock(ManagerLock());
    mPeers.GetBase().SetServerMode();
    mProtocolID = protocolid != 0 ? protocolid : (_dword) _DEFAULT_PROTOCOL_ID;
    return Host(address, _LINK_TRACKER_CLIENT);
}

_bool BTSession::AddSeeder(const Address* address, _dword connection)
{
    ScopedLock lock(ManagerLock());
    // The seeder is recorded with the remote session id of the connection, not the connection
    // number. A null address ends the expression before the role is asked.
    return address != _null && GetTrackerRole().GetSeeders().Add(*address, GetRemoteSessionID(connection));
}

_bool BTSession::RemoveSeeder(const Address* address)
{
    ScopedLock lock(ManagerLock());
    return address != _null && GetTrackerRole().GetSeeders().Remove(*address);
}

_bool BTSession::GetClientInfo(_dword connection, ClientInfo* info)
{
    ScopedLock lock(ManagerLock());
    const SharingClient* client = mTrackerRole.FindClient(connection);
    if (client == _null || info == _null)
        return _false;
    // Copies the whole id from mIdLow onwards, so mIdLow and mIdHigh must stay adjacent and in
    // this order.
    memcpy(&info->mIdLow, &client->mId, sizeof(client->mId));
    // The record receives a pointer, not the text itself.
    info->mUserName = client->mUserName;
    GetRemoteAddress(connection, info->mRemoteAddress);
    info->mLoginAddress = client->mLoginAddress;
    info->mSeeder = client->mSeeder;
    info->mLoginMode = client->mLoginMode;
    info->mLatency = (_dword) GetConnectionLatency(connection);
    info->mAge = GetConnectionAge(connection);
    info->mDLFileNumber = client->mDLFileNumber;
    info->mULFileNumber = client->mULFileNumber;
    info->mDLPeerNumber = client->mDLPeerNumber;
    info->mULPeerNumber = client->mULPeerNumber;
    info->mDLSpeed = client->mDLSpeed;
    info->mULSpeed = client->mULSpeed;
    info->mDataRate = client->mDataRate;
    return _true;
}

_bool BTSession::RegisterGameMainManifest(const _char* product, const _char* file)
{
    ScopedLock lock(ManagerLock());
    IResourceManager* resources = GetResourceManagerSingleton();
    return resources != _null && product != _null && file != _null &&
           GetTrackerRole().GetVersions().Register(*resources, product, file);
}

_bool BTSession::EnableClientInfoLog(_bool on)
{
    ScopedLock lock(ManagerLock());
    return GetTrackerRole().GetClientInfoLog().Enable(on);
}

}

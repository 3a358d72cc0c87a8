// Tessik::ITrackerRole: the tracker side of a BT session. It keeps a record
// per client link, takes logins (the protocol id must match; at most one
// seeder, only from an address its admission allows), reports and user
// names, answers requests for a file's peers and for game manifests, lets
// only logged-in clients reach the peer exchange, and writes the clients'
// reports to the client info log. The session calls it for every event of a
// client link, under its lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class IClientInfoLog;
class IGameManifestVersions;
class ITrackerLinks;
class SeederAdmission;
class SeederList;

class ITrackerRole
{
public:
    virtual ~ITrackerRole() {}

    // A client link came up: it gets its record.
    virtual void OnLinkCreated(_dword connection) = 0;
    // A client link is gone: the logout callback for a logged-in client, the
    // seeder leaves, the record is destroyed.
    virtual void OnLinkDeleted(_dword connection) = 0;
    // One received message (header included) on a client link.
    virtual void OnMessage(_dword connection, const void* data, _dword length) = 0;
    // Forgets the seeder and the version table (the tracker stops).
    virtual void Stop() = 0;

    // The connection of the logged-in seeder, 0 when none.
    virtual _dword GetSeederConnection() = 0;
    virtual SeederList& GetSeeders() = 0;
    virtual SeederAdmission& GetAdmission() = 0;
    virtual IGameManifestVersions& GetVersions() = 0;
    virtual IClientInfoLog& GetClientInfoLog() = 0;
};

// The tracker role over links, owned by the caller (delete it before links;
// that destroys the record of every client link still up).
ITrackerRole* CreateTrackerRole(ITrackerLinks& links);

}

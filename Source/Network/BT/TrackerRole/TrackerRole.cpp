/*
 * Runs the tracker's side of each client link, from its creation through its messages to its
 * deletion. The session keeps the record pointer for each link, but this code allocates and
 * deletes the records. OnMessage reads the header and passes the whole message to the handler for
 * its id, and the handlers build their answers in one shared buffer. The seeder's connection, its
 * address and its entry in the seeder list belong together and are set and cleared as a group.
 */
#include "Source/Network/BT/TrackerRole/TrackerRole.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Network/BT/Messages/BTMessageParser.h"
#include "Source/Network/BT/TrackerRole/IClientInfoLog.h"
#include "Source/Network/BT/TrackerRole/IGameManifestVersions.h"
#include "Source/Network/BT/TrackerRole/ITrackerLinks.h"
#include "Source/Network/BT/TrackerRole/SharingClient.h"

#include <new>

namespace Tessik
{

namespace
{

// The connection group of client links.
const _dword _CLIENT_GROUP = 1;

}

TrackerRole::TrackerRole(ITrackerLinks& links)
    : mLinks(links), mSeederConnection(0), mSeederAddress(), mVersions(CreateGameManifestVersions()),
      mClientInfoLog(CreateClientInfoLog())
{
}

TrackerRole::~TrackerRole()
{
    // The walk goes through mLinks, so the links object must still be alive here. No logout
    // callbacks are made; links still up only lose their records.
    for (_dword connection = mLinks.GetFirstClientLink(); connection != 0;
         connection = mLinks.GetNextClientLink(connection))
    {
        delete mLinks.GetSharingClient(connection);
        // Cleared at once so that the session does not keep a pointer to the deleted record.
        mLinks.SetSharingClient(connection, _null);
    }
}

void TrackerRole::OnLinkCreated(_dword connection)
{
    // The non-throwing form gives null when memory runs out. The link then stays up without a
    // record, so code that fetches one has to test for null.
    SharingClient* client = new (std::nothrow) SharingClient();
    if (client == _null)
        Trace::PrintError(L"[BT] Create new SharingClient failed, connections: %d.\r\n", mLinks.GetClientLinkNumber());
    mLinks.SetSharingClient(connection, client);
}

void TrackerRole::OnLinkDeleted(_dword connection)
{
    SharingClient* client = mLinks.GetSharingClient(connection);
    if (client == _null)
    {
        Trace::Assert(L"sharingclient != _null", TESSIK_WIDEN(__FILE__), __LINE__);
        Trace::PrintError(L"[BT] Connection user data is null in OnDeleteConnectionCallback(), gid = %d\r\n",
                          _CLIENT_GROUP);
        return;
    }
    if (client->mLoginMode != 0)
        mLinks.OnClientLogout(connection);
    // Frees the single seeder place; until then AdmitLogin turns away every other seeder.
    if (connection == mSeederConnection)
        ForgetSeeder(connection);
    // The record goes last, so the logout callback above can still reach it through the link.
    delete client;
    mLinks.SetSharingClient(connection, _null);
}

void TrackerRole::OnMessage(_dword connection, const void* data, _dword length)
{
    BTHeader header;
    // A message whose header does not parse is dropped without closing the link.
    if (!BTMessageParser::ParseHeader(data, length, header))
        return;
    switch (header.mID)
    {
    case BTMessage::_ID_LOGIN: OnLogin(connection, data, length); break;
    // Logout only closes the link. The deletion event that follows runs OnLinkDeleted, so the
    // cleanup is the same whether a client logs out or its link drops.
    case BTMessage::_ID_LOGOUT: mLinks.CloseLink(connection, _true); break;
    case BTMessage::_ID_CLIENT_INFO: OnClientInfo(connection, data, length); break;
    case BTMessage::_ID_USER_NAME: OnUserName(connection, data, length); break;
    case BTMessage::_ID_DOWNLOAD_FILE: OnDownloadFile(connection, data, length); break;
    case BTMessage::_ID_MANIFEST_REQ: OnManifestRequest(connection, data, length); break;
    // These two ids also require an earlier request for the latest manifest, whereas the third
    // peer request below needs only a login.
    case BTMessage::_ID_PRODUCT_PEERS_REQ:
    case BTMessage::_ID_PEERS_REQUEST: OnPeerExchange(connection, header.mID, data, length, _true); break;
    case BTMessage::_ID_PEERS_REQUEST2: OnPeerExchange(connection, header.mID, data, length, _false); break;
    default: break; // no handler on a client link
    }
}

// Clients' records, the admission rules and the log are left as they are. With the seeder
// connection back at 0, a later deletion of that link no longer touches the seeder list.
void TrackerRole::Stop()
{
    mSeederConnection = 0;
    mSeederAddress = Address();
    mSeeders.Clear();
    mVersions->Clear();
}

_dword TrackerRole::GetSeederConnection()
{
    return mSeederConnection;
}

SeederList& TrackerRole::GetSeeders()
{
    return mSeeders;
}

SeederAdmission& TrackerRole::GetAdmission()
{
    return mAdmission;
}

IGameManifestVersions& TrackerRole::GetVersions()
{
    return *mVersions;
}

IClientInfoLog& TrackerRole::GetClientInfoLog()
{
    return *mClientInfoLog;
}

SharingClient* TrackerRole::ClientOf(_dword connection, const _char* message)
{
    SharingClient* client = mLinks.GetSharingClient(connection);
    if (client == _null)
        Trace::PrintError(L"[BT] Connection user data is null on process %s, gid = %d\r\n", message, _CLIENT_GROUP);
    return client;
}

// Sends the first length bytes of mBuffer, so a message must be sent before the next one is built
// there. A length of 0 sends nothing, and the send result is not passed on.
void TrackerRole::Send(_dword connection, _dword length)
{
    if (length > 0)
        mLinks.SendToLink(connection, mBuffer, length);
}

_bool TrackerRole::RemoteOf(_dword connection, Address& remote)
{
    Address local;
    return mLinks.GetLinkAddresses(connection, local, remote);
}

ITrackerRole* CreateTrackerRole(ITrackerLinks& links)
{
    return new TrackerRole(links);
}

}

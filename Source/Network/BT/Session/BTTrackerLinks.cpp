/*
 * Adapts the session to the interface through which the tracker role reaches its clients. Calls
 * that send on, close or read a given link first check that it belongs to the client group, so a
 * number from another group or 0 has no effect. Client records hang on the links themselves, and
 * login, logout and peer request events go on to the user callbacks with the session id in front.
 */
#include "Source/Network/BT/Session/BTTrackerLinks.h"

#include "Source/Common/System/Singletons.h"
#include "Source/Network/BT/Session/BTSession.h"

#include <string.h>

namespace Tessik
{

BTTrackerLinks::BTTrackerLinks(BTSession& session) : mSession(session)
{
}

_bool BTTrackerLinks::IsClientLink(_dword connection)
{
    // Zero stands for no connection and is refused before the group lookup.
    return connection != 0 && mSession.GetConnectionGroup(connection) == BTSession::_LINK_TRACKER_CLIENT;
}

// An answer joins the link's deferred payloads and leaves at once when the
// link is idle: a client waits for it, and only a busy link gains from
// gathering answers for the flush interval.
_bool BTTrackerLinks::SendToLink(_dword connection, const void* data, _dword length)
{
    return IsClientLink(connection) && mSession.Send(connection, data, length) && mSession.FlushIfIdle(connection);
}

void BTTrackerLinks::CloseLink(_dword connection, _bool notify)
{
    if (IsClientLink(connection))
        mSession.Close(connection, notify);
}

_bool BTTrackerLinks::GetLinkAddresses(_dword connection, Address& local, Address& remote)
{
    if (!IsClientLink(connection))
        return _false;
    mSession.GetLocalAddress(connection, local);
    mSession.GetRemoteAddress(connection, remote);
    return _true;
}

_dword BTTrackerLinks::GetClientLinkNumber()
{
    return mSession.GetGroupConnectionNumber(BTSession::_LINK_TRACKER_CLIENT);
}

_dword BTTrackerLinks::GetFirstClientLink()
{
    return mSession.GetGroupFirstConnection(BTSession::_LINK_TRACKER_CLIENT);
}

_dword BTTrackerLinks::GetNextClientLink(_dword connection)
{
    // Passes the number on without the group check, so a walk should start from
    // GetFirstClientLink.
    return mSession.GetGroupNextConnection(connection);
}

_dword BTTrackerLinks::GetProtocolId()
{
    return mSession.mProtocolID;
}

SharingClient* BTTrackerLinks::GetSharingClient(_dword connection)
{
    // The group check must come before the cast, since user data on a link of another group need
    // not be a SharingClient.
    return IsClientLink(connection) ? reinterpret_cast<SharingClient*>(mSession.GetConnectionUserData(connection))
                                    : _null;
}

void BTTrackerLinks::SetSharingClient(_dword connection, SharingClient* client)
{
    if (IsClientLink(connection))
        mSession.SetConnectionUserData(connection, reinterpret_cast<_dword>(client));
}

IResourceManager* BTTrackerLinks::GetResources()
{
    return GetResourceManagerSingleton();
}

const _byte* BTTrackerLinks::FindSharedFile(const _byte* hash, StringPtr product, StringPtr path, _dword& size)
{
    MD5Code asked;
    if (hash != _null)
        memcpy(&asked, hash, sizeof(asked));
    const BTSharedFile* file = mSession.mUploads.FindSharedFileByPath(asked, product, path);
    if (file == _null)
        return _null;
    // Written only when a file is found; on a null result the caller's size is unchanged.
    size = file->mSize;
    // Points into the shared file's own record, so the hash bytes last no longer than that record.
    return reinterpret_cast<const _byte*>(&file->mHash);
}

void BTTrackerLinks::AnswerPeerExchange(_dword connection, _dword id, const void* data, _dword length)
{
    mSession.mPeers.OnPeerExchange(connection, id, data, length);
}

void BTTrackerLinks::OnClientLogin(_dword connection)
{
    if (mSession.mUserCallbacks.mClientLogin != _null)
        mSession.mUserCallbacks.mClientLogin(mSession.GetSessionID(), connection);
}

void BTTrackerLinks::OnClientLogout(_dword connection)
{
    if (mSession.mUserCallbacks.mClientLogout != _null)
        mSession.mUserCallbacks.mClientLogout(mSession.GetSessionID(), connection);
}

void BTTrackerLinks::OnPeerRequest(_dword connection, StringPtr path, const _byte* hash, _dword entries)
{
    if (mSession.mUserCallbacks.mPeerRequest != _null)
        mSession.mUserCallbacks.mPeerRequest(mSession.GetSessionID(), connection, path, hash, entries);
}

}

/*
 * Holds the part of the manager that deals with sessions by id: their callbacks, lookup, release
 * and settings. Lookups go through the session pool under mLock, and the lock is kept while the
 * found session is used, so the network thread cannot destroy it in between. An unknown id is not
 * an error: setters do nothing and getters return null or 0.
 */
#include "Source/Network/Core/NetworkManager.h"
#include "Source/Network/Sessions/NetworkSession.h"

namespace Tessik
{

// The function loses its type on the way into SessionEvents, so the event constant is what
// identifies its signature. Each setter here must pair the two correctly; the compiler cannot
// catch a mismatch.
void NetworkManager::SetCreateConnectionCallback(CreateConnectionCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_CREATE_CONNECTION, reinterpret_cast<void*>(function), session);
}

void NetworkManager::SetDeleteConnectionCallback(DeleteConnectionCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_DELETE_CONNECTION, reinterpret_cast<void*>(function), session);
}

void NetworkManager::SetReceivePacketCallback(ReceivePacketCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_RECEIVE_PACKET, reinterpret_cast<void*>(function), session);
}

void NetworkManager::SetLatencyCallback(LatencyCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_LATENCY, reinterpret_cast<void*>(function), session);
}

void NetworkManager::SetConnectFailedCallback(ConnectFailedCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_CONNECT_FAILED, reinterpret_cast<void*>(function), session);
}

void NetworkManager::SetUpdateSessionCallback(UpdateSessionCallback function, _dword session)
{
    mEvents.SetCallback(SessionEvent::_UPDATE_SESSION, reinterpret_cast<void*>(function), session);
}

INetworkSession* NetworkManager::CreateSession(_dword session, _dword maxconnections)
{
    return NetworkSession::Create(*this, session, maxconnections);
}

INetworkSession* NetworkManager::GetSession(_dword session)
{
    ScopedLock lock(mLock);
    SessionCore* core = mSessions.Get(session);
    return core != _null ? core->GetInterface() : _null;
}

_dword NetworkManager::GetFreeSessionID()
{
    ScopedLock lock(mLock);
    return mSessions.GetFreeID();
}

// Clears the caller's pointer even when the session itself is only marked and lives on until a
// later update.
void NetworkManager::ReleaseSession(INetworkSession** session)
{
    if (session != _null && *session != _null)
        ReleaseSessionByID((*session)->GetSessionID());
    if (session != _null)
        *session = _null;
}

void NetworkManager::ReleaseSessionByID(_dword session)
{
    ScopedLock lock(mLock);
    SessionCore* core = mSessions.Get(session);
    // An id that has already been destroyed ends here, so releasing it again changes nothing.
    if (core == _null)
        return;
    // A depth above 0 means one of the session's callbacks is still on the call stack. Destroying
    // it now would free the object that those calls return to.
    if (core->mCallbackDepth > 0)
        core->mDeleted = 1;
    else
        mSessions.Destroy(session);
}

void NetworkManager::SetSessionTransferMode(_dword session, _dword mode)
{
    ScopedLock lock(mLock);
    NetworkSession* found = NetworkSession::Find(*this, session);
    if (found != _null)
        found->SetTransferModeSetting(mode);
}

// A result of 0 can mean either a session whose setting is 0 or no such session.
_dword NetworkManager::GetSessionTransferMode(_dword session)
{
    ScopedLock lock(mLock);
    NetworkSession* found = NetworkSession::Find(*this, session);
    return found != _null ? found->GetTransferModeSetting() : 0;
}

void NetworkManager::SetSessionUserData(_dword session, void* data)
{
    ScopedLock lock(mLock);
    NetworkSession* found = NetworkSession::Find(*this, session);
    if (found != _null)
        found->SetUserData(data);
}

void* NetworkManager::GetSessionUserData(_dword session)
{
    ScopedLock lock(mLock);
    NetworkSession* found = NetworkSession::Find(*this, session);
    return found != _null ? found->GetUserData() : _null;
}

// Deferring one session slows the network thread for all of them, from 1 ms to 20 ms between
// passes, and makes DrainCompletions cut its bursts short. A flag of 0 changes only the session:
// mDeferredInUse and the interval stay as they are.
INetworkSession* NetworkManager::SetSessionDeferred(_dword session, _dword flag)
{
    ScopedLock lock(mLock);
    SessionCore* core = mSessions.Get(session);
    if (core == _null)
        return _null;
    core->mDeferred = flag;
    if (flag != 0)
    {
        mDeferredInUse = 1;
        mThread.SetInterval(_DEFERRED_INTERVAL);
    }
    return core->GetInterface();
}

_dword NetworkManager::GetSessionDeferred(_dword session)
{
    ScopedLock lock(mLock);
    SessionCore* core = mSessions.Get(session);
    return core != _null ? core->mDeferred : 0;
}

}

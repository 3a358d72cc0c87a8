// The BT session's life: creation in the manager's pool, construction with
// its configuration, destruction, and the session events that find it by id.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/BT/Session/BTSessionRegistry.h"
#include "Source/Network/Core/NetworkManager.h"

#include <string.h>

namespace Tessik
{

// Builds a session, enters it in the registry, and routes its network events back to it. The
// manager calls static functions with a session id; FromEvent turns the id into the object, whose
// member then does the work. Registration comes last in construction, so an event finds only a
// session whose buffer and budgets are set. Create puts the finished session into the manager's
// pool, from which Find gets it back.
BTSession::BTSession(NetworkManager& manager, _dword id, _dword maxconnections)
    : NetworkSession(manager, id, maxconnections), mNetworkManager(manager), mUserCallbacks(), mBudgets(),
      mOptions(), mLastTick(Clock::GetTickCount()), mProtocolID(_DEFAULT_PROTOCOL_ID), mTrackerLink(),
      mUploads(*this), mTaskManager(*this), mDelivery(*this, mTaskManager, GetBufferManager()), mSendBuffer(_null),
      mMonitor(), mStatistics(), mMountPrefix(), mPeers(*this, mTaskManager), mTrackerLinks(*this),
      mTrackerRole(mTrackerLinks, mPeers.GetBase()), mLANTest(_null)
{
    // Event numbers start at 1 and the table at 0, hence the subtraction.
    mCallbacks.mFunctions[SessionEvent::_CREATE_CONNECTION - 1] = reinterpret_cast<void*>(OnCreateConnectionCallback);
    mCallbacks.mFunctions[SessionEvent::_DELETE_CONNECTION - 1] = reinterpret_cast<void*>(OnDeleteConnectionCallback);
    mCallbacks.mFunctions[SessionEvent::_RECEIVE_PACKET - 1] = reinterpret_cast<void*>(OnReceivePacketCallback);
    mCallbacks.mFunctions[SessionEvent::_CONNECT_FAILED - 1] = reinterpret_cast<void*>(OnConnectFailedCallback);
    mCallbacks.mFunctions[SessionEvent::_UPDATE_SESSION - 1] = reinterpret_cast<void*>(OnUpdateCallback);
    SetTransferModeSetting(1);
    SetFlushInterval(_FLUSH_INTERVAL_DEFAULT);
    mSendBuffer = new _byte[_SEND_BUFFER_SIZE];
    if (mSendBuffer == _null)
        Trace::PrintError(L"Out of memory\r\n");
    ResetStatistics(0);
    mBudgets.ReadConfig();
    BTSessionRegistry::Add(this);
}

BTSession::~BTSession()
{
    // Held to the end of this body; members and base classes are destroyed after it is released.
    ScopedLock lock(ManagerLock());
    mTaskManager.FlushCompletions();
    BTSessionRegistry::Remove(this);
    mDelivery.ReleaseHeld();
    // After the removal from the registry no event finds this session, so the BTPeerLink objects
    // still hanging on connections are freed here, while the connections can be walked.
    mPeers.FreeLinks();
    delete[] mSendBuffer;
    mSendBuffer = _null;
    mMonitor.Close();
    PrintStatistics();
}

CriticalSection& BTSession::ManagerLock()
{
    return *mNetworkManager.GetLock();
}

IBTSession* BTSession::Create(NetworkManager& manager, _dword id, _dword maxconnections)
{
    // Covers both the id test and the insertion, so that no other thread holding this lock can
    // take the id in between.
    ScopedLock lock(*manager.GetLock());
    if (maxconnections == 0 || manager.GetSessionPool().Get(id) != _null)
        return _null;
    BTSession* session = new BTSession(manager, id, maxconnections);
    if (manager.GetSessionPool().Insert(session))
        return session;
    // The destructor enters the manager's lock again on this thread, so that lock must allow
    // nested entry.
    delete session;
    return _null;
}

BTSession* BTSession::Find(NetworkManager& manager, _dword id)
{
    SessionCore* core = manager.GetSessionPool().Get(id);
    // A session of another kind gives null here, which keeps the cast below to real BTSession
    // objects.
    IBTSession* face = core != _null ? core->GetBTInterface() : _null;
    return face != _null ? static_cast<BTSession*>(face) : _null;
}

// The events name the session only by its id.
BTSession* BTSession::FromEvent(_dword session)
{
    BTSession* btsession = BTSessionRegistry::Find(session);
    // The callbacks test the result as well, and do nothing for an id that is not registered.
    TESSIK_ASSERT( btsession != _null );
    return btsession;
}

void BTSession::OnCreateConnectionCallback(_dword session, _dword connection)
{
    if (BTSession* btsession = FromEvent(session))
        btsession->OnConnectionCreated(connection);
}

void BTSession::OnDeleteConnectionCallback(_dword session, _dword connection)
{
    if (BTSession* btsession = FromEvent(session))
        btsession->OnConnectionDeleted(connection);
}

void BTSession::OnReceivePacketCallback(_dword session, _dword connection, void* data, _dword length)
{
    if (BTSession* btsession = FromEvent(session))
        btsession->OnPacket(connection, data, length);
}

void BTSession::OnConnectFailedCallback(_dword session, _dword connection)
{
    if (BTSession* btsession = FromEvent(session))
        btsession->OnConnectFailed(connection);
}

void BTSession::OnUpdateCallback(_dword session)
{
    if (BTSession* btsession = FromEvent(session))
        btsession->Tick();
}

}

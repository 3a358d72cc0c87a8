// The BT downloader's life, its file servers and how it picks one: every
// tracker is timed by a connect attempt on the ping session, the fastest
// (TCP paying 2000 ms) gets the BT session's tracker link, and a lost or
// failed link starts the measuring again.
#include "Source/Network/BT/Downloader/BTDownloader.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/TraceText.h"
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Sockets/AddressText.h"

namespace Tessik
{

namespace
{

// The live downloaders; a session callback finds its own through the
// session user data of its manager.
Array<BTDownloader*>& Downloaders()
{
    static Array<BTDownloader*> downloaders(4, 4);
    return downloaders;
}

}

// Held by every callback while it uses its downloader, and by the
// destructor, which may run after the network manager is gone and so
// touches neither the manager nor the sessions.
CriticalSection& BTDownloader::RegistryLock()
{
    static CriticalSection lock(_true);
    return lock;
}

namespace
{

}

// Reuses the BT session when it exists, so maxconnections matters only for one created here. The
// network lock is held through the construction, and null is returned when either session is
// unavailable.
BTDownloader* BTDownloader::Create(INetworkManager& manager, _dword session, _dword maxconnections)
{
    ScopedLock lock(*manager.GetLock());
    IBTSession* bt = manager.GetBTSession(session);
    if (bt == _null)
        bt = manager.CreateBTSession(session, maxconnections);
    INetworkSession* ping = manager.CreateSession(_PING_SESSION, _PING_CONNECTIONS);
    TESSIK_ASSERT( ping != _null );
    if (bt == _null || ping == _null)
        return _null;
    return new BTDownloader(manager, ping, *bt);
}

BTDownloader::BTDownloader(INetworkManager& manager, INetworkSession* ping, IBTSession& session)
    : mManager(manager), mConnected(_null), mActivated(_null), mChecked(_null), mBackgroundActivated(_null),
      mBackgroundChecked(_null), mLock(_true), mPingSession(ping), mSession(&session),
      mSessionID(static_cast<BTSession&>(session).GetSessionID()), mTrackerSession(mSessionID), mPings(0), mTrackers(20, 10), mCurrentServer()
{
    mManager.SetCreateConnectionCallback(OnPingConnected, _PING_SESSION);
    mManager.SetConnectFailedCallback(OnPingFailed, _PING_SESSION);
    // Both sessions carry this object as their user data, so a callback from either one leads Find
    // to the same downloader.
    mManager.SetSessionUserData(_PING_SESSION, this);
    mManager.SetSessionUserData(mSessionID, this);
    mSession->SetTrackerConnectedCallback(OnTrackerConnected);
    mSession->SetTrackerLostCallback(OnTrackerLost);
    mSession->SetTrackerConnectFailedCallback(OnTrackerConnectFailed);
    mSession->SetTaskActivatedCallback(OnTaskActivated);
    mSession->SetFileReadyCallback(OnFileReady);
    ScopedLock lock(RegistryLock());
    // Registered last: until then Find does not return this object, and a ping callback ends
    // without using it.
    Downloaders().Append(this);
}

BTDownloader::~BTDownloader()
{
    // Waits for a running callback to let go of the registry; once the entry is removed, later
    // callbacks no longer find this object.
    ScopedLock lock(RegistryLock());
    // The index steps back on a removal so that the element moving into the gap is looked at too.
    // At index 0 it wraps round and the loop's increment brings it back to 0.
    for (_dword i = 0; i < Downloaders().Number(); i++)
        if (Downloaders()[i] == this)
            Downloaders().Remove(i--);
}

void BTDownloader::Release()
{
    delete this;
}

// The caller must hold the registry lock, also for as long as it uses the result. The user data is
// only compared with registered downloaders, so a pointer left behind by a destroyed one is not
// followed.
BTDownloader* BTDownloader::Find(_dword session)
{
    for (_dword i = 0; i < Downloaders().Number(); i++)
    {
        BTDownloader* downloader = Downloaders()[i];
        if (downloader->mManager.GetSessionUserData(session) == downloader)
            return downloader;
    }
    return _null;
}

void BTDownloader::AddServer(const _char* text)
{
    if (text == _null)
        return;
    Address address;
    mManager.ParseAddress(&address, Address::_TYPE_UDP, String(text));
    // A zero IP or port is taken as text that could not be parsed; such a server never enters the
    // list.
    if (address.mIP == 0 || address.mPort == 0)
    {
        Trace::PrintError(L"[BT] Tracker server %s is no address, ignored\r\n", TraceText(text).Get());
        return;
    }
    // The network lock comes before the downloader's own. Code that needs both must keep this
    // order, or two threads can block each other.
    ScopedLock network(*mManager.GetLock());
    ScopedLock lock(mLock);
    // A server already listed is neither added nor pinged again.
    if (BTTrackerChoice::Find(mTrackers, address) != Array<BTTrackerEntry>::_INDEX_NONE)
        return;
    const BTTrackerEntry entry = { address, BTTrackerEntry::_UNMEASURED };
    mTrackers.Append(entry);
    // The stored element is passed, not the local entry, because Ping writes a failure into it.
    Ping(mTrackers[mTrackers.Number() - 1]);
}

const _char* BTDownloader::GetCurrentServer()
{
    ScopedLock lock(mLock);
    return mCurrentServer.Text();
}

Array<BTTrackerEntry> BTDownloader::GetTrackers()
{
    ScopedLock lock(mLock);
    return mTrackers;
}

void BTDownloader::Ping(BTTrackerEntry& entry)
{
    // The attempt reaches the tracker's session, as the BT session's would.
    mPings++;
    // An attempt that cannot even start is marked failed here. One that starts leaves the latency
    // as it is until a ping callback reports the result.
    if (!mPingSession->Connect(entry.mAddress, 0, 0, mTrackerSession))
    {
        entry.mLatency = BTTrackerEntry::_FAILED;
        return;
    }
    // Has to follow the connect directly, as it finds the new attempt by the last connection id.
    mPingSession->SetConnectingTimeout(mPingSession->GetLastConnectionID(), _PING_TIMEOUT_MS);
}

void BTDownloader::PingAll()
{
    // All entries are reset before the first attempt starts, so no latency from the previous round
    // can be compared with a new one.
    for (_dword i = 0; i < mTrackers.Number(); i++)
        mTrackers[i].mLatency = BTTrackerEntry::_UNMEASURED;
    for (_dword i = 0; i < mTrackers.Number(); i++)
        Ping(mTrackers[i]);
}

// 1 when a tracker was chosen or measurements are still out.
_bool BTDownloader::ChooseTracker()
{
    _dword index = 0;
    const _dword choice = BTTrackerChoice::Choose(mTrackers, index);
    // No choice yet: the result tells whether waiting makes sense. It is 0 only when no tracker
    // was chosen and none is still being measured.
    if (choice != BTTrackerChoice::_CHOSEN)
        return choice == BTTrackerChoice::_WAIT;
    const Address address = mTrackers[index].mAddress;
    Trace::Print(L"[BT] Connecting to tracker server %s://%s\r\n", AddressText::SchemeOf(address), AddressText(address).Get());
    mSession->ConnectTracker(&address, mTrackerSession != mSessionID ? mTrackerSession : 0);
    return _true;
}

void BTDownloader::MeasuredPing(_dword connection, int latency)
{
    Address remote;
    mPingSession->GetRemoteAddress(connection, remote);
    // The result is matched by remote address, not by connection id; one for an address that is
    // not listed is ignored.
    const _dword index = BTTrackerChoice::Find(mTrackers, remote);
    if (index == Array<BTTrackerEntry>::_INDEX_NONE)
        return;
    mTrackers[index].mLatency = latency;
    if (latency == BTTrackerEntry::_FAILED)
    {
        // A failure can be the last result outstanding. If it leaves nothing to choose or wait
        // for, every tracker is measured afresh; otherwise the remaining measurements go on.
        if (!ChooseTracker())
            PingAll();
        return;
    }
    Trace::Print(L"[BT] Got tracker server latency %s://%s Latency %d(ms)\r\n",
                 AddressText::SchemeOf(remote), AddressText(remote).Get(), latency);
    ChooseTracker();
}

void BTDownloader::OnPingConnected(_dword session, _dword connection)
{
    // Locks are taken in the order registry, then downloader. The registry lock stays held to the
    // end, which keeps the destructor from finishing while the object is in use.
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    ScopedLock lock(downloader->mLock);
    // The latency is read while the connection is still open; the ping connection has no further
    // use and is closed.
    const int latency = downloader->mPingSession->GetConnectionLatency(connection);
    downloader->mPingSession->Close(connection, _true);
    // A connect that succeeded must not look like a failed one, so a latency at or above the
    // failure value is cut to one below it.
    downloader->MeasuredPing(connection, latency < BTTrackerEntry::_FAILED ? latency : BTTrackerEntry::_FAILED - 1);
}

void BTDownloader::OnPingFailed(_dword session, _dword connection)
{
    ScopedLock registry(RegistryLock());
    BTDownloader* downloader = Find(session);
    if (downloader == _null)
        return;
    ScopedLock lock(downloader->mLock);
    // Failures take the same path as measured latencies, with the failure value as the latency, so
    // that the last one to arrive can trigger the choice or a new round.
    downloader->MeasuredPing(connection, BTTrackerEntry::_FAILED);
}

}

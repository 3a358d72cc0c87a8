/*
 * Builds the manager, publishes it, tears it down, and passes interface calls on to its parts. The
 * constructor wires up the parts and the completion port before it starts the network thread; the
 * destructor runs the other way, stopping the thread first and closing the port last. In between,
 * teardown itself reads the port to collect the operations cancelled with their sockets. State
 * that the network thread also works on, such as the helpers and the update callback, is reached
 * under mLock.
 */
#include "Source/Network/Core/NetworkManager.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/System/Clock.h"
#include "Source/Common/System/Registry.h"
#include "Source/Network/Sockets/AddressParser.h"
#include "Source/Network/Sockets/SocketSystem.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// Publishing and clearing both go through this key, so the destructor empties the same entry that
// CreateNetworkManager filled.
const _char* const _REGISTRY_NAME = L"TessikNetworkManager";

}

// Hands back the manager already published, if there is one, so repeated calls share one instance.
// The network thread is started inside the constructor, which means it can run before the new
// manager is published.
INetworkManager* CreateNetworkManager()
{
    INetworkManager* published = GetNetworkManagerSingleton();
    if (published != _null)
        return published;
    NetworkManager* manager = new NetworkManager();
    // NetworkManager has two interface bases, so the cast fixes which of them the stored pointer
    // refers to: the one GetNetworkManagerSingleton returns.
    SingletonProxy::SetSingleton(static_cast<INetworkManager*>(manager), _REGISTRY_NAME);
    Trace::Print(L"[KL] NetworkManager Created\r\n");
    return manager;
}

// Members are initialized in the order the header declares them, not in the order written here.
// Several take references to earlier ones (mSockets to mBufferManager, mSocketIO to mSockets,
// mEvents to mThread), so moving a field in the header can hand a constructor a part that is not
// built yet.
NetworkManager::NetworkManager()
    : mTCPAcceptCallback(_null), mTCPConnectCallback(_null), mTCPErrorCallback(_null), mTCPReceiveCallback(_null),
      mUDPReceiveCallback(_null), mUpdateCallback(_null), mCompletionPort(_null), mLock(_true), mNetworkStatistic(),
      mBufferManager(mNetworkStatistic), mSockets(mBufferManager, mNetworkStatistic),
      mSocketIO(mLock, mSockets, mBufferManager, mNetworkStatistic), mNATHelper(mSocketIO), mSessions(), mThread(),
      mEvents(mLock, mBufferManager, mSessions, mSocketIO, mThread), mDelayed(20, 10), mUpdateIDs(20, 10),
      mLastUpdateTime(0), mLatency(0), mDeferredInUse(0), mWinsockStarted(_false),
      mDistribution(GetDistributionFactory())
{
    mNetworkStatistic.Reset();
    mWinsockStarted = SocketSystem::Startup();
    // Gives the first Update a starting point; from 0 it would count the whole tick value as
    // elapsed time.
    mLastUpdateTime = Clock::GetTickCount();
    mCompletionPort = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, _null, 0, 0);
    mSockets.SetCompletionPort(mCompletionPort);
    // The manager travels as a _dword and is cast back in IOTask and UpdateTask, which relies on a
    // pointer fitting in that type.
    mThread.AddUpdateFunc(IOTask, (_dword) this, 0);
    mThread.AddUpdateFunc(UpdateTask, (_dword) this, 0);
    // Comes last because the tasks use the port, the sockets and the statistic as soon as they
    // run.
    mThread.Create(_FAST_INTERVAL);
}

NetworkManager::~NetworkManager()
{
    // From here on this thread alone reads the port, so WaitForCancelledOperations does not
    // compete with DrainCompletions for completions.
    mThread.Close();
    ReleaseEverything();
    if (mWinsockStarted)
        SocketSystem::Cleanup();
    mNetworkStatistic.Print();
    // A manager that was built directly, or replaced in the registry, leaves the other one's entry
    // alone.
    if (GetNetworkManagerSingleton() == this)
        SingletonProxy::SetSingleton(_null, _REGISTRY_NAME);
    if (mCompletionPort != _null)
        ::CloseHandle(mCompletionPort);
}

// Bit 0 of flags decides who frees the memory: 1 or 3 destroys and frees the object, 0 or 2 runs
// the destructor and leaves the storage to the caller.
void NetworkManager::DeleteSingleton(_dword flags)
{
    if (flags & 1)
        delete this;
    else
        this->~NetworkManager();
}

// Sessions go first, while their sockets are still open; closing the sockets then cancels the
// outstanding operations that the final wait collects. The lock is held throughout, including that
// wait.
void NetworkManager::ReleaseEverything()
{
    ScopedLock lock(mLock);
    mSessions.DestroyAll();
    mSockets.CloseAll();
    // Each entry holds the buffer reference that DelayCompletion took, and RunDelayedCompletions
    // will not run again to drop it.
    for (_dword i = 0; i < mDelayed.Number(); i++)
        mBufferManager.ReleaseBuffer(mDelayed[i].mOperation.mData);
    mDelayed.RemoveAll();
    Array<NetworkOperation*>& connects = mSocketIO.GetPendingConnects();
    while (connects.Number() > 0)
    {
        NetworkOperation* operation = connects[0];
        // The error is ignored, since the sessions and sockets that would have heard of it are
        // gone.
        mSocketIO.FinishPendingConnect(operation);
        connects.Remove(0);
        mBufferManager.ReleaseOperation(operation);
    }
    WaitForCancelledOperations();
}

// The system still writes the results of the closed sockets' operations into
// their records: they are freed only once the port hands them back (or after a
// bounded wait for a port that never does).
void NetworkManager::WaitForCancelledOperations()
{
    // Only waits that bring nothing count towards the limit: at 10 ms each, 2000 ms allows 200 of
    // them. Completions that do arrive cost nothing, however many there are.
    for (_dword waited = 0; mBufferManager.GetTotalOperationNumber() > 0 && waited < _SHUTDOWN_WAIT_MS;)
    {
        DWORD bytes = 0;
        ULONG_PTR key = 0;
        OVERLAPPED* overlapped = _null;
        const DWORD wait = 10;
        ::GetQueuedCompletionStatus(mCompletionPort, &bytes, &key, &overlapped, wait);
        // The pointer is tested rather than the return value, because a cancelled operation is
        // reported as a failure but still carries its record.
        if (overlapped == _null)
        {
            waited += wait;
            continue;
        }
        // Holds only while the OVERLAPPED sits at the very start of NetworkOperation.
        NetworkOperation* operation = reinterpret_cast<NetworkOperation*>(overlapped);
        mBufferManager.ReleaseOperation(operation);
    }
}

void NetworkManager::ProcessCallbacks(int)
{
    mEvents.ProcessCallbacks();
}

void NetworkManager::SetTCPAcceptCallback(TCPAcceptCallback function)
{
    mTCPAcceptCallback = function;
}

void NetworkManager::SetTCPConnectCallback(TCPConnectCallback function)
{
    mTCPConnectCallback = function;
}

void NetworkManager::SetTCPErrorCallback(TCPErrorCallback function)
{
    mTCPErrorCallback = function;
}

void NetworkManager::SetTCPReceiveCallback(TCPReceiveCallback function)
{
    mTCPReceiveCallback = function;
}

void NetworkManager::SetUDPReceiveCallback(UDPReceiveCallback function)
{
    mUDPReceiveCallback = function;
}

// Update calls this function with the lock held, so once a call from another thread returns, the
// previous function is no longer running.
void NetworkManager::SetUpdateCallback(NetworkUpdateCallback function)
{
    ScopedLock lock(mLock);
    mUpdateCallback = function;
}

// The caller supplies the storage: result must point to an Address, which is overwritten and
// returned. The other address methods work the same way.
Address* NetworkManager::ParseAddress(Address* result, _word defaulttype, const String& text)
{
    *result = AddressParser::Parse(defaulttype, text);
    return result;
}

Address* NetworkManager::ResolveAddress(Address* result, _word type, const String& host, _word port)
{
    *result = AddressParser::Resolve(type, host, port);
    return result;
}

Address* NetworkManager::MakeAddress(Address* result, _word type, _dword ip, _word port)
{
    *result = AddressParser::Make(type, ip, port);
    return result;
}

Address* NetworkManager::GetLocalAddress(Address* result, _word type, _word port, int n)
{
    *result = AddressParser::GetLocal(type, port, n);
    return result;
}

IBTSession* NetworkManager::CreateBTSession(_dword session, _dword maxconnections)
{
    return mDistribution.CreateBTSession(*this, session, maxconnections);
}

IBTSession* NetworkManager::GetBTSession(_dword session)
{
    ScopedLock lock(mLock);
    return mDistribution.FindBTSession(*this, session);
}

// Goes through the session id, so a release from inside a callback is put off just as in
// ReleaseSession. The caller's pointer is cleared in either case.
void NetworkManager::ReleaseBTSession(IBTSession** session)
{
    if (session == _null || *session == _null)
        return;
    ReleaseSessionByID(mDistribution.GetBTSessionID(*session));
    *session = _null;
}

IFileDownloader* NetworkManager::CreateBTDownloader(_dword session, _dword maxconnections)
{
    return mDistribution.CreateBTDownloader(*this, session, maxconnections);
}

IFileDownloader* NetworkManager::CreateHTTPDownloader()
{
    return mDistribution.CreateHTTPDownloader();
}

// The lock is needed because Update sends keep-alives through the same helper object on the
// network thread.
void NetworkManager::SetNATHelper(const Address& address)
{
    ScopedLock lock(mLock);
    mNATHelper.SetNATHelper(address);
}

_bool NetworkManager::OpenNATHelper(const Address& address)
{
    ScopedLock lock(mLock);
    return mNATHelper.Open(NATHelper::_NAT_HELPER, address);
}

void NetworkManager::CloseNATHelper()
{
    ScopedLock lock(mLock);
    mNATHelper.Close(NATHelper::_NAT_HELPER);
}

void NetworkManager::SetAgentHelper(const Address& address)
{
    ScopedLock lock(mLock);
    mNATHelper.SetAgentHelper(address);
}

_bool NetworkManager::OpenAgentHelper(const Address& address)
{
    ScopedLock lock(mLock);
    return mNATHelper.Open(NATHelper::_AGENT_HELPER, address);
}

void NetworkManager::CloseAgentHelper()
{
    ScopedLock lock(mLock);
    mNATHelper.Close(NATHelper::_AGENT_HELPER);
}

Thread* NetworkManager::GetThread()
{
    return &mThread;
}

CriticalSection* NetworkManager::GetLock()
{
    return &mLock;
}

// Affects UDP receives that complete from now on; those already held back keep the delay they were
// given. With 0, they are dispatched at once.
void NetworkManager::SetLatency(_dword milliseconds)
{
    mLatency = milliseconds;
}

_dword NetworkManager::GetLatency()
{
    return mLatency;
}

NetworkStatistic* NetworkManager::GetNetworkStatistic()
{
    return &mNetworkStatistic;
}

void NetworkManager::PrintNetworkStatistic()
{
    mNetworkStatistic.Print();
}

void NetworkManager::ResetNetworkStatistic()
{
    mNetworkStatistic.Reset();
}

}

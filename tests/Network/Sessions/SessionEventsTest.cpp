// Session callbacks and deferred delivery: immediate and queued events, the
// caller's thread, ordering, the per-update tick, closes on either thread,
// releases inside callbacks, the 10 ms bound and nested delivery.
#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Network/Sockets/SocketWrapper.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NetworkTest;
using Tessik::Address;
using Tessik::ScopedLock;
using Tessik::SessionEvent;

namespace
{

// Raises session events straight through the manager's Notify calls for one test session and
// checks what the registered callbacks receive. Each callback reaches the fixture's recorder
// through sDeliveries, which stores a copy of the event and then runs the test's action, so an
// action can release the session, move the test clock or pump again from inside a callback. Once a
// session is deferred, its events wait in a queue until ProcessCallbacks runs on the test's
// thread. Test bodies take Lock() when they raise events, because a network thread updates the
// sessions meanwhile.
struct Delivered
{
    _dword mCode;
    _dword mSession;
    _dword mConnection;
    // Depends on mCode: the length for a packet, the latency for a latency event, 0 for the
    // others.
    _dword mValue;
    _dword mThread;
    // A copy of the payload, because the pooled buffer may be returned once the callback is over.
    // Empty for events other than packets.
    std::string mBytes;
};

// What the session callbacks saw, and what they do besides (set per test).
struct Deliveries
{
    std::vector<Delivered> mEvents;
    std::function<void(const Delivered&)> mAction;

    void Add(_dword code, _dword session, _dword connection, _dword value, std::string bytes = std::string())
    {
        const Delivered event = { code, session, connection, value, ::GetCurrentThreadId(), bytes };
        mEvents.push_back(event);
        // Runs after the event is stored, so an action that looks at mEvents.size() counts its own
        // event. The reference it gets points into the vector: an action that raises a nested
        // event must read what it needs first, since the nested push_back can move the elements.
        if (mAction)
            mAction(mEvents.back());
    }

    std::vector<_dword> Codes() const
    {
        std::vector<_dword> codes;
        for (const Delivered& event : mEvents)
            codes.push_back(event.mCode);
        return codes;
    }
};

// The callbacks are plain functions with no context argument, so they find the running test's
// recorder here. Valid between SetUp and TearDown.
Deliveries* sDeliveries = nullptr;

void OnCreated(_dword session, _dword connection)
{
    sDeliveries->Add(SessionEvent::_CREATE_CONNECTION, session, connection, 0);
}

void OnDeleted(_dword session, _dword connection)
{
    sDeliveries->Add(SessionEvent::_DELETE_CONNECTION, session, connection, 0);
}

void OnPacket(_dword session, _dword connection, void* data, _dword length)
{
    sDeliveries->Add(SessionEvent::_RECEIVE_PACKET, session, connection, length,
                     std::string(static_cast<char*>(data), length));
}

void OnLatency(_dword session, _dword connection, _dword latency)
{
    sDeliveries->Add(SessionEvent::_LATENCY, session, connection, latency);
}

void OnConnectFailed(_dword session, _dword connection)
{
    sDeliveries->Add(SessionEvent::_CONNECT_FAILED, session, connection, 0);
}

// Not registered by SetUp: a test that wants ticks recorded registers it for the session.
// Elsewhere ticks are queued and handled without showing up in mEvents.
void OnTick(_dword session)
{
    sDeliveries->Add(SessionEvent::_UPDATE_SESSION, session, 0, 0);
}

// Must not be 0, which the callback setters take as the default for sessions without a callback of
// their own.
const _dword _SESSION = 40;

class SessionEventsTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        sDeliveries = &mDeliveries;
        // Held until the callbacks are set, so that the network thread does not update a session
        // that is only half set up.
        ScopedLock lock(Lock());
        mSession = new TestSession(_SESSION);
        ASSERT_TRUE(mManager->GetSessionPool().Insert(mSession));
        mManager->SetCreateConnectionCallback(OnCreated, 0);
        mManager->SetDeleteConnectionCallback(OnDeleted, 0);
        mManager->SetReceivePacketCallback(OnPacket, 0);
        mManager->SetLatencyCallback(OnLatency, 0);
        mManager->SetConnectFailedCallback(OnConnectFailed, 0);
    }

    void TearDown() override
    {
        // The base goes first: an event raised while it shuts down still finds the recorder, which
        // is a member and outlives this call.
        ManagerTest::TearDown();
        sDeliveries = nullptr;
    }

    Tessik::SessionEvents& Events() { return mManager->GetSessionEvents(); }

    // A pooled buffer holding bytes, as a receive leaves it.
    void* BufferWith(const std::string& bytes)
    {
        // The caller holds the lock and owns one reference, to be given back with ReleaseBuffer.
        void* data = mManager->GetBufferManager().AllocBuffer((_dword) bytes.size());
        memcpy(data, bytes.data(), bytes.size());
        return data;
    }

    // Raises a packet event for a buffer holding bytes and drops the raiser's
    // reference, as a finished receive does.
    void RaisePacket(_dword connection, const std::string& bytes)
    {
        ScopedLock lock(Lock());
        void* data = BufferWith(bytes);
        // The buffer is passed twice, as the data and as the owner of that data. A queued event
        // keeps its own reference to the owner, so the release below leaves the data valid until
        // delivery.
        Events().NotifyReceivePacket(_SESSION, connection, data, (_dword) bytes.size(), 0, data);
        mManager->GetBufferManager().ReleaseBuffer(data);
    }

    // Events raised by the network thread have been queued when the session
    // has seen updates; waits for two of them.
    void WaitForUpdates(int number)
    {
        int start = 0;
        {
            // Locked only for the reading: the network thread needs the lock free to make the
            // updates waited for.
            ScopedLock lock(Lock());
            start = mSession->mUpdates;
        }
        EXPECT_TRUE(WaitTicking([&] { return mSession->mUpdates >= start + number; }, mManager));
    }

    // Tests compare this with an earlier reading rather than with 0, since other parts of the
    // manager may hold buffers too.
    _dword BuffersInUse()
    {
        ScopedLock lock(Lock());
        return mManager->GetBufferManager().GetTotalBufferNumber();
    }

    Deliveries mDeliveries;
    // Owned by the pool after Insert. A test that releases the session must not dereference this
    // once the session has left the pool.
    TestSession* mSession = nullptr;
};

}

TEST_F(SessionEventsTest, AnImmediateSessionHearsAtOnceOnTheRaisingThread)
{
    ScopedLock lock(Lock());
    Events().NotifyCreateConnection(_SESSION, 1);
    Events().NotifyLatency(_SESSION, 1, 45);
    Events().NotifyConnectFailed(_SESSION, 2);
    Events().NotifyDeleteConnection(_SESSION, 1);
    // Create, latency, connect failed, delete, in the order raised. The literals also pin the
    // numeric event codes.
    const std::vector<_dword> codes = { 1, 4, 5, 2 };
    EXPECT_EQ(codes, mDeliveries.Codes());
    EXPECT_EQ(45u, mDeliveries.mEvents[1].mValue);
    for (const Delivered& event : mDeliveries.mEvents)
    {
        EXPECT_EQ(::GetCurrentThreadId(), event.mThread);
        EXPECT_EQ(_SESSION, event.mSession);
    }
    // The create counts one up and the delete one down; the failed connect of 2 was never
    // established and changes nothing.
    EXPECT_EQ(0, mSession->mEstablished);
    EXPECT_EQ(0u, Events().GetQueuedNumber());
}

TEST_F(SessionEventsTest, ASessionsOwnCallbackWinsOverTheDefault)
{
    // Static because the callback is a plain function and its lambda cannot capture. Reset below
    // so that a repeated run starts from 0.
    static int sOwn;
    sOwn = 0;
    mManager->SetLatencyCallback([](_dword, _dword, _dword) { sOwn++; }, _SESSION);
    ScopedLock lock(Lock());
    Events().NotifyLatency(_SESSION, 1, 5);
    EXPECT_EQ(1, sOwn);
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    // Without any callback nothing is called.
    mManager->SetLatencyCallback(nullptr, _SESSION);
    // Both the session's own callback and the default have to be cleared before nobody is left to
    // call.
    mManager->SetLatencyCallback(nullptr, 0);
    Events().NotifyLatency(_SESSION, 1, 5);
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    DebugOutputCapture capture;
    // No session 999 is in the pool, so the setter reports it through the assert text instead of
    // registering anything.
    mManager->SetLatencyCallback(OnLatency, 999);
    EXPECT_TRUE(capture.ContainsPart(L"Assert Failed : session != _null"));
}

TEST_F(SessionEventsTest, AFloodReachesADeferredSessionInOrderOnTheCallersThread)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    // Datagrams arriving on the network thread are raised as packets of
    // connection 1, with the receive's buffer.
    static Tessik::NetworkManager* sManager = nullptr;
    sManager = mManager;
    mManager->SetUDPReceiveCallback([](Tessik::IUDPSocket*, const Address*, void* data, _dword length) {
        sManager->GetSessionEvents().NotifyReceivePacket(_SESSION, 1, data, length, 0, data);
    });
    Tessik::IUDPSocket* receiver = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    Tessik::IUDPSocket* sender = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    Address to;
    {
        ScopedLock lock(Lock());
        Tessik::SocketTable& sockets = mManager->GetSocketTable();
        // Loopback was given no port, so the address to send to is read back from the bound
        // socket.
        to = sockets.GetLocalAddress(*sockets.GetSocket(static_cast<Tessik::UDPSocketWrapper*>(receiver)->GetSocketIndex()));
    }
    receiver->Receive();
    const _dword number = 300;
    for (_dword i = 0; i < number; i++)
    {
        // Lengths vary with the index, so a swapped or cut packet shows: packet 149 is 10
        // characters and 49 dots, 59 bytes.
        const std::string payload = "packet " + std::to_string(i) + std::string(i % 50, '.');
        sender->SendTo(to, payload.data(), (_dword) payload.size());
    }
    // All datagrams have arrived before the first pump, so the number of calls depends on the time
    // bound and not on the network.
    EXPECT_TRUE(WaitUntil([&] { return mManager->GetNetworkStatistic()->mUDPReceive.mNumber == number; }, mManager));
    // Every 100th packet takes the pump past its bound.
    mDeliveries.mAction = [](const Delivered& event) {
        if (event.mCode == SessionEvent::_RECEIVE_PACKET && sDeliveries->mEvents.size() % 100 == 0)
            Tessik::Clock::AdvanceTestClock(11);
    };
    int calls = 0;
    // The limit of 10 calls ends the loop if a packet never comes.
    while (calls < 10 && mDeliveries.Codes().size() < number)
    {
        mManager->ProcessCallbacks(100);
        calls++;
    }
    ScopedLock lock(Lock());
    ASSERT_EQ(number, mDeliveries.mEvents.size());
    // The clock jumps 11 ms at events 100, 200 and 300, and each jump ends a call, so one or two
    // calls cannot deliver them all.
    EXPECT_GE(calls, 3);
    for (_dword i = 0; i < number; i++)
    {
        const Delivered& event = mDeliveries.mEvents[i];
        EXPECT_EQ(::GetCurrentThreadId(), event.mThread);
        EXPECT_TRUE(event.mBytes == "packet " + std::to_string(i) + std::string(i % 50, '.')) << i;
    }
    mManager->ReleaseUDPSocket(&receiver);
    mManager->ReleaseUDPSocket(&sender);
}

TEST_F(SessionEventsTest, QueuedDataStaysValidAndItsBuffersReturnAfterDelivery)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    const _dword before = BuffersInUse();
    RaisePacket(1, "first");
    RaisePacket(2, "second");
    {
        ScopedLock lock(Lock());
        // A buffer reused meanwhile would overwrite the data: none is free.
        mManager->GetBufferManager().ReleaseBuffer(BufferWith("overwrite"));
    }
    // One buffer for each queued packet; the third was taken and returned at once.
    EXPECT_EQ(before + 2, BuffersInUse());
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    // An argument of 0 does not mean an empty delivery: this one call hands over both packets.
    mManager->ProcessCallbacks(0);
    ASSERT_EQ(2u, mDeliveries.mEvents.size());
    EXPECT_EQ("first", mDeliveries.mEvents[0].mBytes);
    EXPECT_EQ("second", mDeliveries.mEvents[1].mBytes);
    EXPECT_EQ(before, BuffersInUse());
}

TEST_F(SessionEventsTest, TicksComeAfterTheOtherEventsAndOnlyOncePerSession)
{
    mManager->SetUpdateSessionCallback(OnTick, _SESSION);
    mManager->SetSessionDeferred(_SESSION, 1);
    // Three updates go by, yet only one tick may be waiting afterwards.
    WaitForUpdates(3);
    RaisePacket(1, "after the ticks");
    {
        // Held across the pump, so the network thread cannot queue another tick between the counts
        // and the checks.
        ScopedLock lock(Lock());
        EXPECT_EQ(2u, Events().GetQueuedNumber()); // one tick, one packet
        // The network thread may have purged before the lock was taken: count
        // only what the delivery does.
        const int purges = mSession->mPurges;
        mManager->ProcessCallbacks(0);
        // The tick was queued first but is delivered last.
        const std::vector<_dword> codes = { SessionEvent::_RECEIVE_PACKET, SessionEvent::_UPDATE_SESSION };
        EXPECT_EQ(codes, mDeliveries.Codes());
        EXPECT_EQ(0u, mSession->mTickQueued);
        EXPECT_EQ(purges + 1, mSession->mPurges);
    }
}

TEST_F(SessionEventsTest, ACloseOnAnApplicationThreadIsDeliveredAtOnceAndDropsItsQueuedEvents)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    const _dword before = BuffersInUse();
    {
        ScopedLock lock(Lock());
        Events().NotifyCreateConnection(_SESSION, 1);
        Events().NotifyCreateConnection(_SESSION, 2);
    }
    RaisePacket(1, "stale");
    RaisePacket(2, "kept");
    {
        ScopedLock lock(Lock());
        Events().NotifyLatency(_SESSION, 1, 10);
        // Removes the create, the packet and the latency still queued for connection 1, and calls
        // the delete callback before returning, without a pump.
        Events().NotifyDeleteConnection(_SESSION, 1);
        ASSERT_EQ(1u, mDeliveries.mEvents.size());
        EXPECT_EQ(SessionEvent::_DELETE_CONNECTION, mDeliveries.mEvents[0].mCode);
        EXPECT_EQ(1u, mDeliveries.mEvents[0].mConnection);
    }
    // The buffer of "stale" went back with its dropped event; "kept" still holds one.
    EXPECT_EQ(before + 1, BuffersInUse());
    // A reused id is a new connection: its events are not dropped.
    {
        ScopedLock lock(Lock());
        Events().NotifyCreateConnection(_SESSION, 1);
    }
    mManager->ProcessCallbacks(0);
    ScopedLock lock(Lock());
    // The delete from before, then the create of 2, its packet and the create of the new 1.
    ASSERT_EQ(4u, mDeliveries.mEvents.size());
    EXPECT_EQ(SessionEvent::_CREATE_CONNECTION, mDeliveries.mEvents[1].mCode);
    EXPECT_EQ(2u, mDeliveries.mEvents[1].mConnection);
    EXPECT_EQ("kept", mDeliveries.mEvents[2].mBytes);
    EXPECT_EQ(SessionEvent::_CREATE_CONNECTION, mDeliveries.mEvents[3].mCode);
    EXPECT_EQ(1u, mDeliveries.mEvents[3].mConnection);
    // Connections 2 and the new 1 are established; the dropped create of the
    // old 1 did not leave the count off by one.
    EXPECT_EQ(2, mSession->mEstablished);
    EXPECT_EQ(before, mManager->GetBufferManager().GetTotalBufferNumber());
}

TEST_F(SessionEventsTest, ACloseRaisedOnTheNetworkThreadIsQueued)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    {
        ScopedLock lock(Lock());
        // The hook runs inside the session's update, which is how the test gets an event raised on
        // the network thread.
        mSession->mOnUpdate = [this](TestSession&) {
            Events().NotifyDeleteConnection(_SESSION, 2);
            // Unhooks itself, as a second run would queue a second delete. Keep this last: the
            // assignment can destroy the running lambda along with its captured this.
            mSession->mOnUpdate = nullptr;
        };
    }
    WaitForUpdates(2);
    ScopedLock lock(Lock());
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    mManager->ProcessCallbacks(0);
    ASSERT_EQ(1u, mDeliveries.mEvents.size());
    EXPECT_EQ(SessionEvent::_DELETE_CONNECTION, mDeliveries.mEvents[0].mCode);
    EXPECT_EQ(::GetCurrentThreadId(), mDeliveries.mEvents[0].mThread);
}

TEST_F(SessionEventsTest, TheBoundOfTenMillisecondsEndsADeliveryAfterTheEventThatPassedIt)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    for (int i = 0; i < 5; i++)
        RaisePacket(1, std::to_string(i));
    // Each event alone passes the bound, so every call delivers exactly one: call 1 brings "0",
    // call 5 brings "4". The event that passes the bound is still completed, and the rest stay
    // queued in order.
    mDeliveries.mAction = [](const Delivered&) { Tessik::Clock::AdvanceTestClock(11); };
    for (size_t call = 1; call <= 5; call++)
    {
        mManager->ProcessCallbacks(100);
        ASSERT_EQ(call, mDeliveries.mEvents.size());
        EXPECT_EQ(std::to_string(call - 1), mDeliveries.mEvents.back().mBytes);
    }
}

TEST_F(SessionEventsTest, EventsRaisedDuringADeliveryAreDeliveredNestedAtOnce)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    RaisePacket(1, "outer");
    RaisePacket(1, "next");
    static Tessik::NetworkManager* sManager = nullptr;
    sManager = mManager;
    mDeliveries.mAction = [](const Delivered& event) {
        // Also ends the recursion: the nested latency event runs this action again, with empty
        // bytes.
        if (event.mBytes != "outer")
            return;
        sManager->GetSessionEvents().NotifyLatency(_SESSION, 1, 7);
        // A pump called from inside a delivery does not disturb it.
        sManager->ProcessCallbacks(0);
    };
    mManager->ProcessCallbacks(0);
    // The latency comes before "next", which was queued earlier, because an event raised during a
    // delivery skips the queue even in a deferred session.
    const std::vector<_dword> codes = { SessionEvent::_RECEIVE_PACKET, SessionEvent::_LATENCY,
                                        SessionEvent::_RECEIVE_PACKET };
    EXPECT_EQ(codes, mDeliveries.Codes());
    EXPECT_EQ("next", mDeliveries.mEvents[2].mBytes);
    EXPECT_EQ(0u, Events().GetQueuedNumber());
}

TEST_F(SessionEventsTest, AReleaseInsideTheSessionsCallbackWaitsForItsNextTick)
{
    static Tessik::NetworkManager* sManager = nullptr;
    sManager = mManager;
    // Registered so that a tick callback would be recorded if one were made.
    mManager->SetUpdateSessionCallback(OnTick, _SESSION);
    mManager->SetSessionDeferred(_SESSION, 1);
    mDeliveries.mAction = [](const Delivered& event) {
        if (event.mCode == SessionEvent::_LATENCY)
            sManager->ReleaseSessionByID(_SESSION);
    };
    {
        ScopedLock lock(Lock());
        Events().NotifyLatency(_SESSION, 1, 3);
        // Still under the lock, so the checks below see the session before another update can
        // queue its tick.
        mManager->ProcessCallbacks(0);
        EXPECT_EQ(mSession, mManager->GetSessionPool().Get(_SESSION));
        EXPECT_EQ(1u, mSession->mDeleted);
    }
    // The release is finished by a tick, so wait until the network thread has queued one.
    EXPECT_TRUE(WaitTicking([&] { return Events().GetQueuedNumber() > 0; }, mManager));
    mManager->ProcessCallbacks(0);
    ScopedLock lock(Lock());
    EXPECT_EQ(nullptr, mManager->GetSessionPool().Get(_SESSION));
    // Destroyed without a tick callback.
    const std::vector<_dword> codes = { SessionEvent::_LATENCY };
    EXPECT_EQ(codes, mDeliveries.Codes());
}

TEST_F(SessionEventsTest, AnImmediateSessionReleasedInItsCallbackGoesAtTheNextUpdate)
{
    static Tessik::NetworkManager* sManager = nullptr;
    sManager = mManager;
    mDeliveries.mAction = [](const Delivered&) { sManager->ReleaseSessionByID(_SESSION); };
    {
        ScopedLock lock(Lock());
        // A close of all connections is pending too, and the release must still go through.
        mSession->mCloseAllPostponed = 1;
        Events().NotifyLatency(_SESSION, 1, 3);
        EXPECT_EQ(mSession, mManager->GetSessionPool().Get(_SESSION));
    }
    // No ProcessCallbacks here: an immediate session is destroyed by the update itself.
    EXPECT_TRUE(WaitTicking([&] { return mManager->GetSessionPool().Get(_SESSION) == nullptr; }, mManager));
}

TEST_F(SessionEventsTest, APostponedCloseAllRunsAtTheTick)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    {
        ScopedLock lock(Lock());
        mSession->mCloseAllPostponed = 1;
    }
    WaitForUpdates(1);
    mManager->ProcessCallbacks(0);
    ScopedLock lock(Lock());
    EXPECT_EQ(1, mSession->mQuietCloses);
    // Cleared by the run, so the next tick does not close everything again.
    EXPECT_EQ(0u, mSession->mCloseAllPostponed);
}

TEST_F(SessionEventsTest, QueuedEventsOfADestroyedSessionGoToNobody)
{
    mManager->SetSessionDeferred(_SESSION, 1);
    const _dword before = BuffersInUse();
    RaisePacket(1, "orphan");
    {
        ScopedLock lock(Lock());
        // Called outside any callback, so the session leaves the pool at once while its packet is
        // still queued.
        mManager->ReleaseSessionByID(_SESSION);
        EXPECT_EQ(nullptr, mManager->GetSessionPool().Get(_SESSION));
    }
    mManager->ProcessCallbacks(0);
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    EXPECT_EQ(before, BuffersInUse());
}

TEST_F(SessionEventsTest, PacketsOfAConnectionThatIsGoneAreNotDelivered)
{
    ScopedLock lock(Lock());
    // Only connection 2 is live, so the packet for 1 is refused although the session exists.
    mSession->mLive = { 2 };
    void* data = BufferWith("gone");
    Events().NotifyReceivePacket(_SESSION, 1, data, 4, 0, data);
    EXPECT_TRUE(mDeliveries.mEvents.empty());
    mManager->GetBufferManager().ReleaseBuffer(data);
}

TEST_F(SessionEventsTest, ACallbackThatWritesInFrontOfTheDataIsReported)
{
    static void* sData = nullptr;
    // Changes the header that lies in front of the data, which is compared again after the
    // callback.
    mDeliveries.mAction = [](const Delivered&) { Tessik::BufferManager::HeaderOf(sData)->mPrev = Tessik::BufferManager::HeaderOf(sData); };
    DebugOutputCapture capture;
    ScopedLock lock(Lock());
    sData = BufferWith("data");
    Events().NotifyReceivePacket(_SESSION, 1, sData, 4, 0, sData);
    EXPECT_TRUE(capture.ContainsPart(L"Assert Failed : Memory::MemCmp( &check, linknode, sizeof( BufferCheck ) )"));
    ASSERT_EQ(1u, mDeliveries.mEvents.size());
    // Undo the change before the release, so the buffer does not go back with a header linked to
    // itself.
    Tessik::BufferManager::HeaderOf(sData)->mPrev = nullptr;
    mManager->GetBufferManager().ReleaseBuffer(sData);
}

TEST_F(SessionEventsTest, AConnectFailureRemovesTheConnectsPendingRecord)
{
    ScopedLock lock(Lock());
    Tessik::SocketIO& io = mManager->GetSocketIO();
    Tessik::SocketRecord* socket = mManager->GetSocketTable().OpenSocket(Loopback(Address::_TYPE_TCP), 1);
    socket->mRefCount = 1;
    io.SetConnectFallback(_true);
    Tessik::NetworkOperation* operation = mManager->GetBufferManager().AllocOperation(nullptr, 0);
    // The failure is matched to the pending connect by these two ids, so they must equal those
    // passed to NotifyConnectFailed.
    operation->mSessionID = _SESSION;
    operation->mConnectionID = 2;
    // The lock stays held to the end, so the outcome of the real connect cannot be handled before
    // the counts are checked.
    ASSERT_TRUE(io.Connect(*socket, operation, Loopback(Address::_TYPE_TCP, 9)));
    EXPECT_EQ(1u, io.GetPendingConnects().Number());
    Events().NotifyConnectFailed(_SESSION, 2);
    EXPECT_EQ(0u, io.GetPendingConnects().Number());
    ASSERT_EQ(1u, mDeliveries.mEvents.size());
    EXPECT_EQ(SessionEvent::_CONNECT_FAILED, mDeliveries.mEvents[0].mCode);
}

// The cross-thread command queue: with no owner thread every send runs on the
// caller's thread; with the network thread as owner, sends from another
// thread are queued with a copy of their data and run by the network thread's
// command step.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/BT/Session/IBTSession.h"
#include "Source/Network/Sessions/AsyncNetworkManager.h"

#include <functional>

using namespace SessionTest;
using Tessik::AsyncNetworkManager;
using Tessik::NetworkSession;

namespace
{

// Session 1 is the server and session 2 the client, connected before each test starts. The tests
// send from the client and look at what session 1 received on mServerCid.
class CommandQueue : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mServer = Create(1);
        mClient = Create(2);
        const Tessik::Address address = Host(*mServer);
        // The call returns the client's connection id and fills mServerCid with the id on the
        // server's side. The 7 is the group that the group sends below address.
        mClientCid = ConnectAndWait(*mClient, *mServer, address, mServerCid, 7);
        ASSERT_NE(0u, mClientCid);
    }

    AsyncNetworkManager& Queue() { return Manager().GetCommandQueue(); }

    NetworkSession* mServer = nullptr;
    NetworkSession* mClient = nullptr;
    _dword mClientCid = 0;
    _dword mServerCid = 0;
};

}

// An owner of 0 means that no thread is set, so the send is carried out inside the call and the
// queue stays empty.
TEST_F(CommandQueue, WithoutAnOwnerThreadSendsRunOnTheCallersThread)
{
    ASSERT_EQ(0u, Queue().GetOwnerThread());
    ASSERT_TRUE(mClient->SendNow(mClientCid, "direct", 6));
    EXPECT_EQ(0u, Queue().GetQueuedNumber());
    EXPECT_TRUE(Wait([&] { return Packets(1, mServerCid) == std::vector<Bytes>{ "direct" }; }));
}

TEST_F(CommandQueue, SendsFromAForeignThreadRunOnTheNetworkThreadWithACopyOfTheirData)
{
    typedef std::function<void(NetworkSession&, _dword, const char*)> Operation;
    struct Case
    {
        const char* mName;
        Operation mOperation;
    };
    const Case cases[] = {
        { "SendNow", [](NetworkSession& s, _dword cid, const char* d) { EXPECT_TRUE(s.SendNow(cid, d, 4)); } },
        { "Send+Flush",
          [](NetworkSession& s, _dword cid, const char* d) {
              EXPECT_TRUE(s.Send(cid, d, 4));
              EXPECT_TRUE(s.Flush(cid));
          } },
        { "SendGroupNow", [](NetworkSession& s, _dword, const char* d) { s.SendGroupNow(7, 0, d, 4); } },
        { "SendGroup+FlushGroup",
          [](NetworkSession& s, _dword, const char* d) {
              s.SendGroup(7, 0, d, 4);
              s.FlushGroup(7, 0);
          } },
        { "BroadcastNow", [](NetworkSession& s, _dword, const char* d) { s.BroadcastNow(0, 0, d, 4); } },
        { "Broadcast+FlushBroadcast",
          [](NetworkSession& s, _dword, const char* d) {
              s.Broadcast(0, 0, d, 4);
              s.FlushBroadcast(0, 0);
          } },
    };
    // With the interval switched off, deferred data leaves only through an explicit flush. The
    // cases with a flush therefore pass only if that command was queued and run as well.
    mClient->SetFlushInterval(NetworkSession::_FLUSH_NEVER);
    // The test runs on another thread than the new owner, so its sends from here on are foreign
    // ones.
    Queue().SetOwnerThread(Manager().GetThread()->GetThreadID());
    std::vector<Bytes> expected;
    for (const Case& each : cases)
    {
        char data[5] = "cmd0";
        // The texts run from "cmd0" to "cmd5", one for each case.
        data[3] = (char) ('0' + expected.size());
        expected.push_back(data);
        each.mOperation(*mClient, mClientCid, data);
        // The caller's buffer changes right after the call. If the queue had kept the pointer
        // instead of a copy, the server could receive "Xmd0".
        data[0] = 'X';
        // The expected list grows with each case, so a payload that is lost, doubled or out of
        // order also fails the later comparisons.
        EXPECT_TRUE(Wait([&] { return Packets(1, mServerCid) == expected; })) << each.mName;
    }
    Queue().SetOwnerThread(0);
}

TEST_F(CommandQueue, OnlyCallsFromAThreadOtherThanTheOwnerAreQueued)
{
    struct Case
    {
        _dword mOwner;
        bool mQueued;
    };
    const Case cases[] = {
        { 0, false },
        { ::GetCurrentThreadId(), false },
        { Manager().GetThread()->GetThreadID(), true },
    };
    for (const Case& each : cases)
    {
        Queue().SetOwnerThread(each.mOwner);
        // A connection id that is not live fails when run here; queued, the
        // call answers 1 at once.
        EXPECT_EQ(each.mQueued, mClient->SendNow(9999, "x", 1) != 0) << each.mOwner;
    }
    Queue().SetOwnerThread(0);
    // The last case left a command in the queue; the test waits until the network thread has taken
    // it.
    EXPECT_TRUE(Wait([&] { return Queue().GetQueuedNumber() == 0; }));
}

TEST_F(CommandQueue, CommandsOfAMissingSessionAreSkippedAndFreed)
{
    Queue().SetOwnerThread(Manager().GetThread()->GetThreadID());
    // The command goes straight to the gate because there is no session 999 to call it on. Being
    // queued counts as success, as the missing session is noticed only when the command is run.
    ASSERT_TRUE(Queue().Gate(AsyncNetworkManager::_CODE_SEND_NOW, 999, 1, 0, "lost", 4));
    ASSERT_TRUE(mClient->SendNow(mClientCid, "kept", 4));
    // "kept" was queued after the lost command, so its arrival shows that the network thread went
    // on past it.
    EXPECT_TRUE(Wait([&] { return Packets(1, mServerCid) == std::vector<Bytes>{ "kept" }; }));
    EXPECT_EQ(0u, Queue().GetQueuedNumber());
    Queue().SetOwnerThread(0);
}

TEST_F(CommandQueue, TaskCallsOfABTSessionFromAForeignThreadAreQueuedForTheNetworkThread)
{
    Tessik::IBTSession* bt = Manager().CreateBTSession(9, 4);
    ASSERT_NE(nullptr, bt);
    EXPECT_FALSE(bt->ReleaseTask(77)) << "run here: there is no such task";
    Queue().SetOwnerThread(Manager().GetThread()->GetThreadID());
    // The same call that failed above now succeeds: the answer says only that it was queued, not
    // that task 77 exists.
    EXPECT_TRUE(bt->ReleaseTask(77));
    EXPECT_TRUE(bt->PauseTask(77));
    EXPECT_TRUE(bt->ResumeTask(77));
    // The queue has to drain before the session is released, since the waiting commands are
    // addressed to it.
    EXPECT_TRUE(Wait([&] { return Queue().GetQueuedNumber() == 0; }));
    Queue().SetOwnerThread(0);
    Manager().ReleaseBTSession(&bt);
}

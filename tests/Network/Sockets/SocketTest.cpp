// Sockets through the network manager, two endpoints on loopback in this
// process: accept and connect through the completion port and through the
// connect fallback, the send limit and its waiting queue, the cap on queued
// bytes, datagrams and their receives, the simulated latency, finding and
// hosting sockets, and socket indexes.
#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Network/Sockets/AddressText.h"
#include "Source/Network/Sockets/SocketWrapper.h"
#include "tests/Support/DebugOutputCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace NetworkTest;
using Tessik::Address;
using Tessik::ITCPSocket;
using Tessik::IUDPSocket;
using Tessik::ScopedLock;
using Tessik::SocketRecord;
using Tessik::TCPSocketWrapper;

namespace
{

// Bytes that can be computed again from length and seed, so a receiver's data can be checked for
// content and order without keeping a copy.
std::string Pattern(_dword length, _dword seed)
{
    std::string bytes(length, '\0');
    // The value wraps at 256. Seed 1 gives 31, 38, 45 and so on, seed 2 starts at 62, so pieces
    // with neighbouring seeds differ when they are swapped.
    for (_dword i = 0; i < length; i++)
        bytes[i] = (char) (seed * 31 + i * 7);
    return bytes;
}

// The helpers build listener, client and accepted end on loopback. What the callbacks report is
// collected in Raw(), and tests look into the socket records while holding Lock().
class SocketTest : public ManagerTest
{
protected:
    // A listening raw socket on loopback and its Address.
    ITCPSocket* Listen(Address& address)
    {
        ITCPSocket* listener = mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP));
        EXPECT_NE(nullptr, listener);
        EXPECT_TRUE(listener->Listen(5));
        // No port was asked for above, so clients learn the one in use from the bound socket.
        listener->GetLocalAddress(&address);
        return listener;
    }

    // Connects client to address and waits for both ends; returns the
    // accepted socket.
    ITCPSocket* ConnectAndAccept(ITCPSocket* client, const Address& address)
    {
        EXPECT_TRUE(client->Connect(address));
        // Counts on exactly one entry in each list, so a test can use this helper once, or must
        // clear the lists before using it again.
        EXPECT_TRUE(WaitUntil([&] { return Raw().mConnected.size() == 1 && Raw().mAccepted.size() == 1; }, mManager));
        ScopedLock lock(Lock());
        EXPECT_EQ(client, Raw().mConnected[0].first);
        // The second value is the error code; 0 means the connect succeeded.
        EXPECT_EQ(0u, Raw().mConnected[0].second);
        // Null after a failed wait, which is why the callers assert on the result before using it.
        return Raw().mAccepted.empty() ? nullptr : Raw().mAccepted[0];
    }

    // A raw TCP socket made with a session's usage code.
    ITCPSocket* SocketWithUsage(int usage)
    {
        ScopedLock lock(Lock());
        SocketRecord* record = mManager->GetSocketTable().OpenSocket(Loopback(Address::_TYPE_TCP), usage);
        // OpenSocket leaves the record without a user, so the use by the wrapper below is entered
        // by hand. ReleaseTCPSocket gives it up later.
        record->mRefCount = 1;
        return new TCPSocketWrapper(mManager->GetSocketIO(), record->mIndex);
    }

    // A listener on loopback, a client made with usage code (a plain raw
    // socket for -1) connected to it, and the accepted end.
    struct Connected
    {
        ITCPSocket* mListener;
        ITCPSocket* mClient;
        ITCPSocket* mAccepted;
        Address mAddress;
    };

    Connected ConnectPair(int usage)
    {
        Connected pair = {};
        pair.mListener = Listen(pair.mAddress);
        // The usage code decides how many sends may be posted at once, so tests of the send limit
        // pass 1 and the others take a plain raw socket.
        pair.mClient = usage == SocketRecord::_USAGE_RAW ? mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP))
                                                          : SocketWithUsage(usage);
        pair.mAccepted = ConnectAndAccept(pair.mClient, pair.mAddress);
        return pair;
    }

    // The accepted end belongs to the fixture.
    void Release(Connected& pair)
    {
        // Null when the test has already released the client, since ReleaseTCPSocket clears the
        // pointer it is given.
        if (pair.mClient != nullptr)
            mManager->ReleaseTCPSocket(&pair.mClient);
        mManager->ReleaseTCPSocket(&pair.mListener);
    }

    // The reference is good only while the socket is open: GetSocket gives null for an index that
    // was freed. Callers hold the lock, as completions change the same record.
    SocketRecord& RecordOf(ITCPSocket* socket)
    {
        return *mManager->GetSocketTable().GetSocket(static_cast<TCPSocketWrapper*>(socket)->GetSocketIndex());
    }

    void ExchangeBothWays(ITCPSocket* client, ITCPSocket* accepted)
    {
        // Both directions are sent before either is awaited, and the texts differ in length and
        // content, so bytes given to the wrong socket would show.
        EXPECT_TRUE(client->Send("hello", 5));
        EXPECT_TRUE(accepted->Send("world!", 6));
        EXPECT_TRUE(WaitUntil([&] { return Raw().BytesOf(accepted) == "hello" && Raw().BytesOf(client) == "world!"; },
                              mManager));
    }
};

}

TEST_F(SocketTest, AcceptAndConnectCompleteThroughThePort)
{
    Connected pair = ConnectPair(SocketRecord::_USAGE_RAW);
    ASSERT_NE(nullptr, pair.mAccepted);
    // Whatever port was chosen, the IP and type must be those that were asked for.
    EXPECT_EQ(Loopback(Address::_TYPE_TCP, pair.mAddress.mPort), pair.mAddress);
    Address clientlocal, acceptedremote, acceptedlocal;
    pair.mClient->GetLocalAddress(&clientlocal);
    pair.mAccepted->GetRemoteAddress(&acceptedremote);
    pair.mAccepted->GetLocalAddress(&acceptedlocal);
    // The two ends must agree: the client's local address is the accepted socket's remote one, and
    // the accepted socket answers under the listener's address.
    EXPECT_EQ(clientlocal, acceptedremote);
    EXPECT_EQ(pair.mAddress, acceptedlocal);
    ExchangeBothWays(pair.mClient, pair.mAccepted);

    // The peer's close reaches the error callback with 0.
    mManager->ReleaseTCPSocket(&pair.mClient);
    EXPECT_EQ(nullptr, pair.mClient);
    // One entry only: the accepted end reports the close, while the client's own release reports
    // nothing.
    EXPECT_TRUE(WaitUntil([&] { return Raw().mErrors.size() == 1; }, mManager));
    EXPECT_EQ(pair.mAccepted, Raw().mErrors[0].first);
    EXPECT_EQ(0u, Raw().mErrors[0].second);
    Release(pair);
}

TEST_F(SocketTest, TheConnectFallbackWorksLikeThePort)
{
    // Has to be set before Connect, which is where the path is chosen. The rest repeats the
    // exchange to show that callers see no difference.
    mManager->GetSocketIO().SetConnectFallback(_true);
    Connected pair = ConnectPair(SocketRecord::_USAGE_RAW);
    ASSERT_NE(nullptr, pair.mAccepted);
    ExchangeBothWays(pair.mClient, pair.mAccepted);
    Release(pair);
}

TEST_F(SocketTest, AConnectThatFailsReportsItsErrorOnBothPaths)
{
    // An address that was in use and given up, so nobody is listening there.
    const Address closed = ReleasedAddress();
    for (_bool fallback : { _false, _true })
    {
        mManager->GetSocketIO().SetConnectFallback(fallback);
        ITCPSocket* client = mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP));
        // True only says that the attempt has started; the refusal arrives later through the
        // connect callback.
        EXPECT_TRUE(client->Connect(closed));
        EXPECT_TRUE(WaitUntil([&] { return Raw().mConnected.size() == 1; }, mManager)) << fallback;
        EXPECT_NE(0u, Raw().mConnected[0].second) << fallback;
        // Without this, the first round's entry would end the second round's wait at once, before
        // its own connect had failed.
        Raw().mConnected.clear();
        mManager->ReleaseTCPSocket(&client);
    }
}

TEST_F(SocketTest, ASocketReleasedDuringAFallbackConnectEndsItQuietly)
{
    mManager->GetSocketIO().SetConnectFallback(_true);
    Address address;
    ITCPSocket* listener = Listen(address);
    {
        // Held from Connect to the release, so the pending connect cannot be finished while the
        // socket still exists.
        ScopedLock lock(Lock());
        ITCPSocket* client = mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP));
        EXPECT_TRUE(client->Connect(address));
        EXPECT_EQ(1u, mManager->GetSocketIO().GetPendingConnects().Number());
        mManager->ReleaseTCPSocket(&client);
    }
    // The pending entry must go away by itself although its socket is gone, and without calling
    // the connect callback.
    EXPECT_TRUE(WaitUntil([&] { return mManager->GetSocketIO().GetPendingConnects().Number() == 0; }, mManager));
    EXPECT_TRUE(Raw().mConnected.empty());
    mManager->ReleaseTCPSocket(&listener);
}

TEST_F(SocketTest, SendsBeyondTheLimitWaitAndGoOutInOrder)
{
    // Usage code 1 has the lowest limit, 64 sends, so 65 are enough to make one wait.
    Connected pair = ConnectPair(1);
    ASSERT_NE(nullptr, pair.mAccepted);
    ITCPSocket* client = pair.mClient;
    std::string expected;
    {
        // While the lock is held no completion is taken in.
        ScopedLock lock(Lock());
        for (_dword i = 0; i < 65; i++)
        {
            // Each piece has its own seed, so a waiting send that overtook another would change
            // the received bytes.
            const std::string piece = Pattern(1000, i);
            expected += piece;
            EXPECT_TRUE(client->Send(piece.data(), (_dword) piece.size()));
        }
        EXPECT_EQ(64u, RecordOf(client).GetSendLimit());
        EXPECT_EQ(64u, RecordOf(client).mPendingSends);
        EXPECT_EQ(1u, RecordOf(client).mWaitingSends.Number());
    }
    // Waits for the 65,000 bytes by size first; the content is compared once, afterwards.
    EXPECT_TRUE(WaitUntil([&] { return Raw().BytesOf(pair.mAccepted).size() == expected.size(); }, mManager));
    // A plain truth check, since EXPECT_EQ would print both long strings on a failure.
    EXPECT_TRUE(Raw().BytesOf(pair.mAccepted) == expected);
    ScopedLock lock(Lock());
    // The waiting send was posted as earlier ones completed, and its bytes were taken off the
    // count again.
    EXPECT_EQ(0u, RecordOf(client).mWaitingSends.Number());
    EXPECT_EQ(0u, RecordOf(client).mWaitingBytes);
    Release(pair);
}

TEST_F(SocketTest, TheWaitingQueueRefusesSendsBeyondItsByteCap)
{
    Connected pair = ConnectPair(1);
    ASSERT_NE(nullptr, pair.mAccepted);
    ITCPSocket* client = pair.mClient;
    // 64 KiB is 65,536 bytes, and 64 waiting pieces make 4,194,304. The cap is met without a
    // remainder, so a single further byte is too much.
    const std::string piece = Pattern(64 * 1024, 3);
    Address local;
    client->GetLocalAddress(&local);
    {
        // Keeps completions out, which would otherwise move waiting sends on and make room in the
        // queue.
        ScopedLock lock(Lock());
        // 64 posted, then 64 waiting: exactly the cap of 4 MiB.
        for (int i = 0; i < 128; i++)
            ASSERT_TRUE(client->Send(piece.data(), (_dword) piece.size())) << i;
        EXPECT_EQ((_dword) Tessik::SocketIO::_MAX_WAITING_BYTES, RecordOf(client).mWaitingBytes);
        // Starts after the 128 accepted sends, so the line found below comes from the refused one.
        DebugOutputCapture capture;
        EXPECT_FALSE(client->Send("x", 1));
        _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
        Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, local);
        // The line names the sending socket's own address, not the peer's.
        EXPECT_TRUE(capture.Contains(std::wstring(L"[NK] Send Queue Full ") + text + L"\r\n"));
    }
    // Closing drops what still waits.
    Release(pair);
}

TEST_F(SocketTest, EveryDatagramIsReplacedByExactlyOneReceive)
{
    IUDPSocket* receiver = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    IUDPSocket* sender = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    ASSERT_NE(nullptr, receiver);
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    Address to, from;
    {
        ScopedLock lock(Lock());
        // The table is keyed by socket index, which the wrapper knows and the interface does not
        // show here.
        const _dword index = static_cast<Tessik::UDPSocketWrapper*>(receiver)->GetSocketIndex();
        to = sockets.GetLocalAddress(*sockets.GetSocket(index));
        from = sockets.GetLocalAddress(*sockets.GetSocket(static_cast<Tessik::UDPSocketWrapper*>(sender)->GetSocketIndex()));
    }
    // Called once for all 50 datagrams: each completion has to post the next receive itself.
    EXPECT_TRUE(receiver->Receive());
    for (_dword i = 0; i < 50; i++)
    {
        // Lengths run from 100 to 149 and each has its own seed, so a lost, doubled or swapped
        // datagram fails the comparison below.
        const std::string datagram = Pattern(100 + i, i);
        EXPECT_TRUE(sender->SendTo(to, datagram.data(), (_dword) datagram.size()));
    }
    EXPECT_TRUE(WaitUntil([&] { return Raw().mReceived.size() == 50; }, mManager));
    ScopedLock lock(Lock());
    for (_dword i = 0; i < Raw().mReceived.size(); i++)
    {
        EXPECT_EQ(from, Raw().mReceived[i].mSender);
        EXPECT_TRUE(Raw().mReceived[i].mBytes == Pattern(100 + i, i)) << i;
    }
    const _dword index = static_cast<Tessik::UDPSocketWrapper*>(receiver)->GetSocketIndex();
    // One receive is pending again, as after the first call. More would mean that a completion
    // posted twice, and 0 that the socket had gone deaf.
    EXPECT_EQ(1u, sockets.GetSocket(index)->mPendingReceives);
    EXPECT_EQ(50u, mManager->GetNetworkStatistic()->mUDPReceive.mNumber);
    mManager->ReleaseUDPSocket(&receiver);
    mManager->ReleaseUDPSocket(&sender);
    EXPECT_EQ(nullptr, receiver);
}

TEST_F(SocketTest, SimulatedLatencyHoldsDatagramsButNotStreams)
{
    // Ten minutes in milliseconds, far longer than the test runs, so the datagram cannot come out
    // by real time passing.
    const _dword latency = 600000;
    mManager->SetLatency(latency);
    EXPECT_EQ(latency, mManager->GetLatency());
    IUDPSocket* receiver = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    IUDPSocket* sender = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    Address to;
    {
        ScopedLock lock(Lock());
        Tessik::SocketTable& sockets = mManager->GetSocketTable();
        to = sockets.GetLocalAddress(*sockets.GetSocket(static_cast<Tessik::UDPSocketWrapper*>(receiver)->GetSocketIndex()));
    }
    receiver->Receive();
    sender->SendTo(to, "late", 4);
    // Waits until the datagram has arrived and is being held, so that the checks below do not pass
    // merely because it is still on its way.
    EXPECT_TRUE(WaitUntil([&] { return mManager->GetDelayedNumber() == 1; }, mManager));

    // A stream is not held back meanwhile.
    Connected pair = ConnectPair(SocketRecord::_USAGE_RAW);
    ASSERT_NE(nullptr, pair.mAccepted);
    pair.mClient->Send("now", 3);
    EXPECT_TRUE(WaitUntil([&] { return Raw().BytesOf(pair.mAccepted) == "now"; }, mManager));
    {
        ScopedLock lock(Lock());
        // Read together with the receiver's bytes under one lock: the stream got through while the
        // datagram was still held.
        EXPECT_EQ(1u, mManager->GetDelayedNumber());
        EXPECT_EQ("", Raw().BytesOf(receiver));
    }
    // Moves the engine's clock by the full latency, which makes the held datagram due without any
    // real waiting.
    Tessik::Clock::AdvanceTestClock(latency);
    EXPECT_TRUE(WaitUntil([&] { return Raw().BytesOf(receiver) == "late"; }, mManager));
    EXPECT_EQ(0u, mManager->GetDelayedNumber());
    Release(pair);
    mManager->ReleaseUDPSocket(&receiver);
    mManager->ReleaseUDPSocket(&sender);
}

TEST_F(SocketTest, FindSocketMatchesAddressUsageAndConnection)
{
    ScopedLock lock(Lock());
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    SocketRecord* udp = sockets.OpenSocket(Loopback(Address::_TYPE_UDP), 2);
    ASSERT_NE(nullptr, udp);
    // The bound address with its real port, which the lookups below need.
    const Address bound = sockets.GetLocalAddress(*udp);
    // A socket nobody uses is not found.
    EXPECT_EQ(nullptr, sockets.FindSocket(bound, _true, 2));
    // Enters a hosting and counts as a use of the socket, which raises mRefCount from 0 to 1 and
    // makes the socket findable.
    sockets.AddHosting(udp->mIndex, 7, 1);
    EXPECT_EQ(1u, udp->mRefCount);
    DebugOutputCapture capture;
    EXPECT_EQ(udp, sockets.FindSocket(bound, _true, 2));
    // With _false the usage does not matter: 0 is passed, the socket has 2, and it is found all
    // the same.
    EXPECT_EQ(udp, sockets.FindSocket(bound, _false, 0));
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, bound);
    EXPECT_TRUE(capture.Contains(std::wstring(L"[NK] Using Socket ") + text + L"\r\n"));
    // Another transfer mode never shares the socket.
    EXPECT_EQ(nullptr, sockets.FindSocket(bound, _true, 3));
    const Address anyudp = { 0, Address::_TYPE_UDP, 0 };
    // IP 0 and port 0 act as wildcards for UDP, so any UDP socket of the same usage will do.
    EXPECT_EQ(udp, sockets.FindSocket(anyudp, _true, 2));
    const Address tcpportzero = { bound.mIP, Address::_TYPE_TCP, 0 };
    EXPECT_EQ(nullptr, sockets.FindSocket(tcpportzero, _false, 0));
    const Address untyped = { bound.mIP, 0, bound.mPort };
    // The right IP and port are not enough: a type of 0 matches no socket.
    EXPECT_EQ(nullptr, sockets.FindSocket(untyped, _false, 0));
    EXPECT_EQ(1u, sockets.GetHostingGroup(udp->mIndex, 7));
    EXPECT_EQ(udp->mIndex, sockets.GetHostingSocket(7, 1));
    sockets.RemoveHostingByGroup(7, 0);
    // 0 stands for no socket, which works because no socket is given index 0.
    EXPECT_EQ(0u, sockets.GetHostingSocket(7, 1));
}

TEST_F(SocketTest, AHostingSocketOutlivesItsLastConnectionUntilTheHostingEnds)
{
    ScopedLock lock(Lock());
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    SocketRecord* udp = sockets.OpenSocket(Loopback(Address::_TYPE_UDP), 2);
    const _dword index = udp->mIndex;
    // Taken while the socket is open; its record is gone by the time the log line is checked.
    const Address bound = sockets.GetLocalAddress(*udp);
    sockets.AddHosting(index, 7, 1);
    udp->mRefCount++; // a connection
    // Gives up one use, not the socket itself: the count goes from 2 to 1, and the hosting keeps
    // the socket open.
    sockets.FreeSocket(index);
    EXPECT_EQ(udp, sockets.GetSocket(index));
    const _dword before = mManager->GetNetworkStatistic()->mCurrentSocketUsed;
    DebugOutputCapture capture;
    // Ends the last use, so the count reaches 0 and the socket is closed and leaves the table. The
    // record pointer must not be used after this.
    sockets.RemoveHostingByAddress(7, bound);
    EXPECT_EQ(nullptr, sockets.GetSocket(index));
    EXPECT_EQ(before - 1, mManager->GetNetworkStatistic()->mCurrentSocketUsed);
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, bound);
    EXPECT_TRUE(capture.Contains(std::wstring(L"[NK] Release Socket ") + text + L"\r\n"));
}

TEST_F(SocketTest, OpeningPrintsTheBoundAddressOrTheBindFailure)
{
    DebugOutputCapture capture;
    ScopedLock lock(Lock());
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    const _dword before = sockets.Number();
    // An address of no interface of this host: binding fails without traffic.
    const Address foreign = { 0xCB007101, Address::_TYPE_TCP, 4000 };
    EXPECT_EQ(nullptr, sockets.OpenSocket(foreign, 1));
    EXPECT_TRUE(capture.Contains(L"[NK] Bind Socket Failed tcp://203.0.113.1:4000\r\n"));
    // The record made for the failed attempt must not stay in the table.
    EXPECT_EQ(before, sockets.Number());
    SocketRecord* tcp = sockets.OpenSocket(Loopback(Address::_TYPE_TCP), 1);
    _char text[Tessik::AddressText::_WITH_SCHEME_SIZE];
    Tessik::AddressText::FormatWithScheme(text, Tessik::AddressText::_WITH_SCHEME_SIZE, sockets.GetLocalAddress(*tcp));
    EXPECT_TRUE(capture.Contains(std::wstring(L"[NK] Create Socket ") + text + L"\r\n"));
    // 3 is not a kind of socket, so the table gives null instead of a record.
    EXPECT_EQ(nullptr, sockets.CreateSocket(3, 0));
}

TEST_F(SocketTest, SocketIndexesAreUniqueAndNotReusedRightAway)
{
    ScopedLock lock(Lock());
    Tessik::SocketTable& sockets = mManager->GetSocketTable();
    std::set<_dword> seen;
    for (int i = 0; i < 20; i++)
    {
        SocketRecord* socket = sockets.CreateSocket(SocketRecord::_KIND_UDP, 0);
        ASSERT_NE(nullptr, socket);
        // Index 0 is kept free, as lookups use it for "none".
        EXPECT_NE(0u, socket->mIndex);
        // The set's insert reports false for an index seen before. Each socket is freed before the
        // next is made, so an index handed out again at once would be caught.
        EXPECT_TRUE(seen.insert(socket->mIndex).second) << socket->mIndex;
        EXPECT_EQ(socket, sockets.GetSocket(socket->mIndex));
        // Closed at once: a late completion finds its slot empty.
        sockets.FreeSocket(socket->mIndex);
        EXPECT_EQ(nullptr, sockets.GetSocket(socket->mIndex));
    }
}

TEST_F(SocketTest, RawSocketSlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    // Under thiscall the object goes in a register, apart from the other arguments. Each type
    // therefore names the object as its first parameter, and the calls below pass it by hand.
    typedef void(__attribute__((thiscall)) * SetUserDataSlot)(void*, void*);
    typedef void*(__attribute__((thiscall)) * GetUserDataSlot)(void*);
    typedef Address*(__attribute__((thiscall)) * GetAddressSlot)(void*, Address*);
    typedef _bool(__attribute__((thiscall)) * ReceiveSlot)(void*);
    ITCPSocket* tcp = mManager->CreateTCPSocket(Loopback(Address::_TYPE_TCP));
    IUDPSocket* udp = mManager->CreateUDPSocket(Loopback(Address::_TYPE_UDP));
    // An object with virtual methods starts with a pointer to its table, so reading its first word
    // gives the slots in declaration order.
    void* const* tcpslots = *reinterpret_cast<void* const* const*>(tcp);
    void* const* udpslots = *reinterpret_cast<void* const* const*>(udp);
    int mark = 0;
    // The slot numbers are the contract: 0 sets the user data, 1 gets it, 5 gives the TCP socket's
    // local address and 2 is the UDP socket's Receive. Moving or inserting a virtual method before
    // one of them would break this test.
    reinterpret_cast<SetUserDataSlot>(tcpslots[0])(tcp, &mark);
    EXPECT_EQ(&mark, reinterpret_cast<GetUserDataSlot>(tcpslots[1])(tcp));
    Address local = {};
    // The method fills the caller's Address and returns the same pointer.
    EXPECT_EQ(&local, reinterpret_cast<GetAddressSlot>(tcpslots[5])(tcp, &local));
    EXPECT_EQ(_LOOPBACK, local.mIP);
    EXPECT_EQ(Address::_TYPE_TCP, local.mType);
    EXPECT_NE(0, local.mPort);
    reinterpret_cast<SetUserDataSlot>(udpslots[0])(udp, &mark);
    // Set through the slot and read by a normal call, so both ways must reach the same object.
    EXPECT_EQ(&mark, udp->GetUserData());
    EXPECT_TRUE(reinterpret_cast<ReceiveSlot>(udpslots[2])(udp));
    mManager->ReleaseTCPSocket(&tcp);
    mManager->ReleaseUDPSocket(&udp);
}

TEST_F(SocketTest, SendLimitFollowsTheUsageCode)
{
    struct Case
    {
        int mUsage;
        _dword mLimit;
    };
    // 1 gives the low limit and 3 the high one. The other codes here, 0, 2 and the raw socket's
    // -1, give 256.
    const Case cases[] = { { 1, 64 }, { 3, 512 }, { 2, 256 }, { 0, 256 }, { -1, 256 } };
    for (const Case& each : cases)
    {
        // The limit depends on the record's usage code alone, so no table, manager or open socket
        // is needed.
        const SocketRecord record(SocketRecord::_KIND_TCP, each.mUsage, 0, 0);
        EXPECT_EQ(each.mLimit, record.GetSendLimit()) << each.mUsage;
    }
}

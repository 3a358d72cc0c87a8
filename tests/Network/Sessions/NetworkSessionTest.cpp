// Network sessions over loopback TCP inside one process: hosting, connecting,
// sending in every size class, groups, closing with reasons, and the limits
// that keep peers in check.
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Connections/TCPConnection.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "tests/Support/DebugOutputCapture.h"

using namespace SessionTest;
using Tessik::Address;
using Tessik::Clock;
using Tessik::INetworkSession;
using Tessik::NetworkSession;

namespace
{

// Gives each test a server, session 1, that listens on loopback TCP, and a client, session 2, that
// is not yet connected. The log is keyed by session id and connection id, so the two ends of one
// connection have separate entries: Link(2, mClientCid) and Link(1, mServerCid).
class Sessions : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        mServer = Create(1);
        mClient = Create(2);
        mAddress = Host(*mServer);
    }

    // Connects the client and remembers both ends.
    void Connect()
    {
        mClientCid = ConnectAndWait(*mClient, *mServer, mAddress, mServerCid);
        ASSERT_NE(0u, mClientCid);
        ASSERT_NE(0u, mServerCid);
    }

    // Connects the client to an Address nobody listens at and waits until the
    // network thread has handled the refused connect; returns the new id.
    _dword ConnectNowhere()
    {
        // The ASSERT macros return without a value and so cannot stand in a function that returns
        // an id; EXPECT records the failure and goes on.
        EXPECT_TRUE(mClient->Connect(ReleasedAddress(), 0, 0, 1));
        const _dword cid = mClient->GetLastConnectionID();
        const Tessik::NetworkStatistic& statistic = *mManager->GetNetworkStatistic();
        // Once no TCP connect operation is in use, the refusal has been handled, and a test can
        // move the clock without racing against it.
        EXPECT_TRUE(Wait([&] { return statistic.mOperations[Tessik::NetworkOperation::_TYPE_TCP_CONNECT].mUsed == 0; }));
        return cid;
    }

    NetworkSession* mServer = nullptr;
    NetworkSession* mClient = nullptr;
    Address mAddress = {};
    _dword mClientCid = 0;
    _dword mServerCid = 0;
};

}

// Sends 7 packets at once and then 100 through the deferred path on one connection, and expects
// all 107 on the server in the order sent.
TEST_F(Sessions, ConnectExchangeEverySizeClassAndMeasureLatency)
{
    Connect();
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, mClient->GetConnectionPhase(mClientCid));
    EXPECT_EQ(1u, mServer->GetEstablishedConnectionNumber());
    EXPECT_EQ(2u, mServer->GetRemoteSessionID(mServerCid));
    EXPECT_GE(mClient->GetConnectionLatency(mClientCid), 0);
    Address remote = {};
    mClient->GetRemoteAddress(mClientCid, remote);
    EXPECT_EQ(mAddress, remote);

    std::vector<Bytes> sent;
    // With the 24-byte header, 1256 bytes make a packet of 1280 and 1257 one of 1281. The size
    // also seeds the noise, so the payloads differ in content as well as in length.
    for (size_t size : { 1, 64, 1252, 1256, 1257, 5000, 70000 })
    {
        sent.push_back(Noise(size, (unsigned) size));
        ASSERT_TRUE(mClient->SendNow(mClientCid, sent.back().data(), (_dword) sent.back().size()));
    }
    for (int i = 0; i < 100; i++)
    {
        sent.push_back(Noise(20 + i, (unsigned) i));
        ASSERT_TRUE(mClient->Send(mClientCid, sent.back().data(), (_dword) sent.back().size()));
    }
    // Sends what is still deferred, so that the wait below does not depend on the flush interval.
    ASSERT_TRUE(mClient->Flush(mClientCid));
    ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(1, mServerCid)].size() == sent.size(); }));
    // Comparing inside EXPECT_TRUE keeps a failure from printing payloads of up to 70000 bytes.
    EXPECT_TRUE(sent == Packets(1, mServerCid));
    // The largest payload alone has 70000 bytes, so the total with headers and the other packets
    // must lie above that.
    EXPECT_GT(mServer->GetTotalBytesReceived(mServerCid), 70000u);
    EXPECT_GT(mServer->GetPacketsReceived(10), 0u);
}

// The content limit is the session's setting: a big packet above it closes
// the connection as invalid.
TEST_F(Sessions, ABigPacketAboveTheSessionsLimitClosesItsConnection)
{
    mServer->SetMaxContentSize(4096);
    Connect();
    const Bytes fits = Noise(4096);
    ASSERT_TRUE(mClient->SendNow(mClientCid, fits.data(), (_dword) fits.size()));
    // Only the server's limit was lowered. The client still has the default of 1 MiB, so its
    // SendNow accepts 4097 bytes and it is the server that objects.
    const Bytes above = Noise(4097);
    ASSERT_TRUE(mClient->SendNow(mClientCid, above.data(), (_dword) above.size()));
    // The stream keeps its order, so when the connection is deleted the 4096-byte packet sent
    // before has already been delivered.
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, Link(1, mServerCid)); }));
    EXPECT_EQ(std::vector<Bytes>{ fits }, Packets(1, mServerCid));
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(L"INVALID PACKET", Log().mReasons[Link(1, mServerCid)]);
}

// The content limit holds on both sides: a sender refuses a payload above its
// own limit (0, logged, the connection stays), and a receiver closes the
// connection of a peer whose limit let a larger one through.
TEST_F(Sessions, TheContentLimitHoldsOnBothSides)
{
    const _dword mebibyte = 1024 * 1024;
    // One pair of limits and a payload size. mSent tells whether SendNow accepts the payload,
    // mDelivered whether the receiver raises it as a packet. Sent but not delivered means that the
    // receiver closes the connection; not sent means that it stays usable.
    struct LimitCase
    {
        _dword mSenderLimit;
        _dword mReceiverLimit;
        _dword mSize;
        bool mSent;
        bool mDelivered;
    };
    // The limit itself is still allowed: 4096 passes and 4097 does not. The same edge is checked
    // for the default, at 1048576 and 1048577 bytes. Only the 8192/4096 row lets a payload pass
    // the sender and fail at the receiver.
    const LimitCase cases[] = {
        { 4096, 4096, 4095, true, true },
        { 4096, 4096, 4096, true, true },
        { 4096, 4096, 4097, false, false },
        { 8192, 4096, 4097, true, false },
        { 0, 0, mebibyte, true, true },
        { 0, 0, mebibyte + 1, false, false },
        { 0, 0, 2000000, false, false },
    };
    // Each case takes two new session ids, 10 and 11, then 12 and 13, up to 22 and 23, so its log
    // entries mix neither with those of another case nor with sessions 1 and 2.
    _dword id = 10;
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mSenderLimit) + "/" + std::to_string(c.mReceiverLimit) + ": " +
                     std::to_string(c.mSize));
        NetworkSession* server = Create(id++);
        NetworkSession* client = Create(id++);
        // 0 keeps the default limit.
        if (c.mReceiverLimit != 0)
            server->SetMaxContentSize(c.mReceiverLimit);
        if (c.mSenderLimit != 0)
            client->SetMaxContentSize(c.mSenderLimit);
        _dword servercid = 0;
        const _dword clientcid = ConnectAndWait(*client, *server, Host(*server), servercid);
        ASSERT_NE(0u, servercid);
        const Link received(server->GetSessionID(), servercid);
        // A new capture for each case, so that a refusal logged earlier cannot satisfy this one.
        DebugOutputCapture capture;
        const Bytes payload = Noise(c.mSize);
        EXPECT_EQ(c.mSent, client->SendNow(clientcid, payload.data(), (_dword) payload.size()) != 0);
        // The log line names the limit in force, so a 0 in the table has to appear there as
        // 1048576.
        const _dword senderLimit = c.mSenderLimit != 0 ? c.mSenderLimit : mebibyte;
        const std::wstring refused = L"[NK] Big packet of " + std::to_wstring(c.mSize) + L" bytes not sent (limit " +
                                     std::to_wstring(senderLimit) + L")\r\n";
        EXPECT_EQ(!c.mSent, capture.Contains(refused));
        if (c.mSent && !c.mDelivered)
        {
            ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, received); }));
            Tessik::ScopedLock lock(Lock());
            EXPECT_EQ(L"INVALID PACKET", Log().mReasons[received]);
            EXPECT_TRUE(Log().mPackets[received].empty());
            continue;
        }
        // A packet behind it shows what arrived and that the connection holds.
        const Bytes marker = "after";
        ASSERT_TRUE(client->SendNow(clientcid, marker.data(), (_dword) marker.size()));
        // Waits for the marker as the last packet and not for a count, because the count differs:
        // two packets after a delivered payload, one after a refused payload.
        ASSERT_TRUE(Wait([&] {
            const std::vector<Bytes>& packets = Log().mPackets[received];
            return !packets.empty() && packets.back() == marker;
        }));
        const std::vector<Bytes> expected =
            c.mDelivered ? std::vector<Bytes>{ payload, marker } : std::vector<Bytes>{ marker };
        EXPECT_EQ(expected, Packets(received.first, received.second));
    }
}

TEST_F(Sessions, ACompressedConnectionDeliversInOrder)
{
    // Set before the connect and on the client only. The server's end is found compressed below
    // although its session was never told, so the choice travels with the connection set-up.
    mClient->SetCompression(_true);
    Connect();
    {
        // The lock covers the use of the raw connection pointer and is given up before the sends
        // and the wait.
        Tessik::ScopedLock lock(Lock());
        EXPECT_TRUE(mServer->GetConnection(mServerCid)->IsCompressed());
    }
    std::vector<Bytes> sent;
    // The sizes run from 100 to 4853 bytes, each payload a run of a single letter. Letters repeat
    // after 26 packets but sizes never do, so every payload is unique and a swap would show. Odd
    // packets take Send and even ones SendNow, which must not overtake each other. No Flush
    // follows the last one, a Send.
    for (int i = 0; i < 50; i++)
    {
        sent.push_back(Bytes(100 + i * 97, (char) ('a' + i % 26)));
        const bool queued = i % 2 ? mClient->Send(mClientCid, sent.back().data(), (_dword) sent.back().size())
                                  : mClient->SendNow(mClientCid, sent.back().data(), (_dword) sent.back().size());
        ASSERT_TRUE(queued);
    }
    ASSERT_TRUE(Wait([&] { return Log().mPackets[Link(1, mServerCid)].size() == sent.size(); }));
    EXPECT_TRUE(sent == Packets(1, mServerCid));
}

// TCP sends no close packet: the other side sees the stream end.
TEST_F(Sessions, ACloseReachesTheOtherSideAsTheStreamsEnd)
{
    Connect();
    DebugOutputCapture capture;
    // The closing side does all its work inside this call: the log line and the deleted event are
    // checked without a wait. Only the server, which learns of it from the socket, has to be
    // waited for.
    mClient->Close(mClientCid, _true);
    EXPECT_TRUE(capture.Contains(L"[NK] Close connection : SessionID(2), ConnectionID(1), Reason(LOCAL CLOSE)\r\n"));
    EXPECT_TRUE(Log().Has(Log().mDeleted, Link(2, mClientCid)));
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, Link(1, mServerCid)); }));
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(L"LOCAL CLOSE", Log().mReasons[Link(2, mClientCid)]);
    // The two ends report different reasons for the same close, since the server only sees its
    // receive end.
    EXPECT_EQ(L"RECV ERROR", Log().mReasons[Link(1, mServerCid)]);
    EXPECT_EQ(0u, mServer->GetEstablishedConnectionNumber());
}

// Closed connections leave the pool at the session's next update event.
TEST_F(Sessions, ClosedConnectionsArePurgedAtTheNextUpdate)
{
    Connect();
    mClient->Close(mClientCid, _true);
    ASSERT_TRUE(WaitTicking([&] { return mClient->GetConnectionNumber() == 0 && mServer->GetConnectionNumber() == 0; }));
    // A purged id reads as closed, the same answer as for an id that was never given out.
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CLOSED, mServer->GetConnectionPhase(mServerCid));
}

TEST_F(Sessions, AConnectNobodyAnswersFailsAtTheConnectingTimeout)
{
    const _dword cid = ConnectNowhere();
    // The refusal itself ends nothing, nor does the last millisecond of the
    // time-out.
    AdvanceThroughAnUpdate(40000);
    EXPECT_TRUE(Log().mFailed.empty());
    // The limit must be passed, not just reached: at 40000 ms the connect is still pending, at
    // 40001 ms it fails.
    Clock::AdvanceTestClock(1);
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mFailed, Link(2, cid)); }));
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(L"TIME OUT", Log().mReasons[Link(2, cid)]);
    // A connection that was never established ends with the failed event alone.
    EXPECT_TRUE(Log().mDeleted.empty());
}

// A connected peer that falls silent is closed after 120 s.
TEST_F(Sessions, ASilentPeerTimesOutAfter120Seconds)
{
    // A bare socket plays the client's part by hand, so that nothing is sent after the handshake
    // and the server sees real silence.
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(mAddress));
    ASSERT_TRUE(peer.Send(ConnectRequest(0x1234, 1, 9, 3)));
    const Bytes accept = peer.Receive(40);
    ASSERT_EQ(40u, accept.size());
    Tessik::AcceptPacket final;
    // The peer's own accept ends the handshake; until it arrives the server's connection is only
    // answered. It has to carry the code of the request, 0x1234, and the id of the hosting
    // session.
    Tessik::PacketBuilder::BuildAccept(final, 9, 3, 0, 0, 0, 0);
    final.mHeader.mSecretCode = 0x1234;
    final.mHeader.mSessionID = 1;
    ASSERT_TRUE(peer.Send(Bytes(reinterpret_cast<const char*>(&final), sizeof(final))));
    ASSERT_TRUE(Wait([&] { return !Log().mCreated.empty(); }));
    // The raw peer does not read its connection id from the answer, so the id is taken from the
    // created event.
    const _dword cid = Log().mCreated[0].second;
    // After 120000 ms the connection must still stand; the one millisecond added below takes it
    // over the limit.
    AdvanceThroughAnUpdate(120000);
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, mServer->GetConnectionPhase(cid));
    Clock::AdvanceTestClock(1);
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mDeleted, Link(1, cid)); }));
    EXPECT_EQ(L"TIME OUT", Log().mReasons[Link(1, cid)]);
    EXPECT_TRUE(peer.WaitForClose());
}

TEST_F(Sessions, MalformedStreamsCloseOnlyTheirOwnConnection)
{
    Connect();
    struct Case
    {
        const char* mWhat;
        Bytes mAfterHandshake;
    };
    // A bare header of 24 bytes: byte 0 is the version, byte 1 the magic code, and bytes 18 and 19
    // the packet size with the low byte first.
    Bytes tiny(24, 0);
    tiny[0] = 2;
    tiny[1] = (char) 0xAD;
    tiny[18] = 12;  // a size field below the header, in a block
    // 0x07D0 is 7 * 256 + 208 = 2000. Only the header is ever sent, so the server has to close on
    // the announced size and not wait for the rest.
    Bytes huge(24, 0);
    huge[0] = 2;
    huge[1] = (char) 0xAD;
    huge[18] = (char) 0xD0;
    huge[19] = 0x07;  // 2000 bytes
    // The size is set to a valid 24, which leaves the version byte as the only reason to close.
    Bytes version = tiny;
    version[0] = 1;
    version[18] = 24;
    const Case cases[] = {
        { "a size field below the header", tiny },
        { "a header announcing 2000 bytes", huge },
        { "another version", version },
    };
    for (const Case& c : cases)
    {
        RawPeer peer;
        ASSERT_TRUE(peer.Connect(mAddress)) << c.mWhat;
        ASSERT_TRUE(peer.Send(ConnectRequest(0x4321, 1, 9, 3))) << c.mWhat;
        // The answer shows that the request was taken, so the bytes sent next meet an existing
        // connection and not the gathering of a first header.
        ASSERT_EQ(40u, peer.Receive(40).size()) << c.mWhat;
        ASSERT_TRUE(peer.Send(c.mAfterHandshake)) << c.mWhat;
        EXPECT_TRUE(peer.WaitForClose()) << c.mWhat;
    }
    // The fixture's client came in through the same listener; it must still be connected and able
    // to deliver.
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CONNECTED, mServer->GetConnectionPhase(mServerCid));
    const Bytes still = "still here";
    ASSERT_TRUE(mClient->SendNow(mClientCid, still.data(), (_dword) still.size()));
    ASSERT_TRUE(Wait([&] { return !Log().mPackets[Link(1, mServerCid)].empty(); }));
}

// The first header of an accepted socket may come in pieces.
TEST_F(Sessions, AFirstHeaderInPiecesIsGathered)
{
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(mAddress));
    const Bytes request = ConnectRequest(0x1111, 1, 9, 3);
    const Tessik::NetworkStatistic::Traffic& received = mManager->GetNetworkStatistic()->mTCPReceive;
    // Connections made earlier may have counted already, so the waits below measure from this
    // value.
    const _dword before = received.mBytes;
    // Each piece is taken by the engine before the next one leaves.
    for (size_t offset = 0; offset < request.size(); offset += 7)
    {
        const Bytes piece = request.substr(offset, 7);
        ASSERT_TRUE(peer.Send(piece));
        // For the second piece this waits for before + 7 + 7 bytes. Without the wait TCP could
        // join the pieces and the header would arrive whole. At 7 bytes each, the 24-byte header
        // is complete only with the fourth piece.
        ASSERT_TRUE(Wait([&] { return received.mBytes == before + offset + piece.size(); }));
    }
    const Bytes accept = peer.Receive(40);
    ASSERT_EQ(40u, accept.size());
    EXPECT_EQ(0x63, (unsigned char) accept[1]);
    // The answer repeats the request's code at offset 4, low byte first.
    EXPECT_EQ(0x1111, (unsigned char) accept[4] | ((unsigned char) accept[5] << 8));
}

TEST_F(Sessions, AnAcceptedSocketThatNeverSendsIsReleased)
{
    const _dword before = mManager->GetSocketTable().Number();
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(mAddress));
    // The accept completed once its replacement was posted.
    ASSERT_TRUE(Wait([&] { return mManager->GetSocketTable().Number() == before + 1; }));
    Clock::AdvanceTestClock(40001);
    EXPECT_TRUE(peer.WaitForClose());
    // The count falls back to its first value: the silent socket is gone and the replacement for
    // the next accept remains.
    EXPECT_TRUE(Wait([&] { return mManager->GetSocketTable().Number() == before; }));
}

// Session 2 exists in this process but hosts nothing. Over TCP the refusal is a closed socket,
// where a datagram request gets an accept with ids of 0.
TEST_F(Sessions, AFirstPacketNamingASessionThatDoesNotHostIsRefused)
{
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(mAddress));
    ASSERT_TRUE(peer.Send(ConnectRequest(0x1111, 2, 9, 3)));
    EXPECT_TRUE(peer.WaitForClose());
    EXPECT_EQ(0u, mClient->GetConnectionNumber());
}

TEST_F(Sessions, APoolOfTwoRefusesTheThird)
{
    DebugOutputCapture capture;
    // The second argument is the size of the connection pool.
    NetworkSession* small = Create(3, 2);
    ASSERT_TRUE(small->Connect(mAddress, 0, 0, 1));
    ASSERT_TRUE(small->Connect(mAddress, 0, 0, 1));
    // The third connect is tried without waiting for the first two, so connections that are still
    // connecting take up places in the pool as well.
    EXPECT_FALSE(small->Connect(mAddress, 0, 0, 1));
    EXPECT_EQ(2u, small->GetConnectionNumber());
    EXPECT_TRUE(capture.Contains(L"Create connection failed, max connection number 2\r\n"));
}

TEST_F(Sessions, IdsAreReusedAfterThePurge)
{
    Connect();
    mClient->Close(mClientCid, _false);
    // The pool has to be empty first: a closed connection keeps its place until the purge, and the
    // id is expected back only after that.
    ASSERT_TRUE(WaitTicking([&] { return mClient->GetConnectionNumber() == 0; }));
    ASSERT_TRUE(mClient->Connect(mAddress, 0, 0, 1));
    EXPECT_EQ(mClientCid, mClient->GetLastConnectionID());
}

// A listener that completes TCP connects and never answers a packet.
TEST_F(Sessions, ClosingWhileRequestingReportsConnectFailedNotDeleted)
{
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(NetworkTest::_LOOPBACK);
    // The port is left at 0, so the system picks a free one, which getsockname reads back below.
    // The listener never calls accept; the backlog alone completes the TCP connect.
    ASSERT_EQ(0, ::bind(listener, (sockaddr*) &local, sizeof(local)));
    ASSERT_EQ(0, ::listen(listener, 4));
    int length = sizeof(local);
    ::getsockname(listener, (sockaddr*) &local, &length);
    ASSERT_TRUE(mClient->Connect(NetworkTest::Loopback(Address::_TYPE_TCP, ntohs(local.sin_port)), 0, 0, 1));
    const _dword cid = mClient->GetLastConnectionID();
    // Closing earlier would meet a different phase. Here the TCP connect is through and the
    // request is waiting for an answer that never comes.
    ASSERT_TRUE(Wait([&] { return mClient->GetConnectionPhase(cid) == INetworkSession::_PHASE_REQUESTED; }));
    mClient->Close(cid, _true);
    EXPECT_TRUE(Log().Has(Log().mFailed, Link(2, cid)));
    EXPECT_TRUE(Log().mDeleted.empty());
    ::closesocket(listener);
}

// The accepting phases close without an event.
TEST_F(Sessions, ClosingAnAnsweredConnectionRaisesNothing)
{
    RawPeer peer;
    ASSERT_TRUE(peer.Connect(mAddress));
    ASSERT_TRUE(peer.Send(ConnectRequest(0x1234, 1, 9, 3)));
    ASSERT_EQ(40u, peer.Receive(40).size());
    // The peer has its answer but sends no accept of its own, which holds the server's only
    // connection in the answered phase.
    const _dword cid = mServer->GetFirstConnection();
    ASSERT_EQ((_dword) INetworkSession::_PHASE_ANSWERED, mServer->GetConnectionPhase(cid));
    mServer->Close(cid, _true);
    EXPECT_TRUE(Log().mFailed.empty());
    EXPECT_TRUE(Log().mDeleted.empty());
    EXPECT_TRUE(peer.WaitForClose());
}

TEST_F(Sessions, CloseAllInsideAPacketCallbackWaitsForTheNextUpdate)
{
    Connect();
    // Starts as true so that the check below also fails if the callback never ran for the server.
    bool closedInside = true;
    Log().mOnPacket = [&](Link link, const Bytes&) {
        // The callback is called for packets of every session in the log; only the server's may
        // trigger the close.
        if (link.first != 1)
            return;
        mServer->CloseAll(_true);
        // Reads the phase while still inside the callback, where the close must not have happened
        // yet.
        closedInside = mServer->GetConnectionPhase(mServerCid) == INetworkSession::_PHASE_CLOSED;
    };
    const Bytes hello = "hello";
    ASSERT_TRUE(mClient->SendNow(mClientCid, hello.data(), (_dword) hello.size()));
    ASSERT_TRUE(Wait([&] { return !Log().mPackets[Link(1, mServerCid)].empty(); }));
    EXPECT_FALSE(closedInside);
    ASSERT_TRUE(WaitTicking([&] { return mServer->GetConnectionNumber() == 0; }));
    // The postponed close-all runs without notification.
    EXPECT_FALSE(Log().Has(Log().mDeleted, Link(1, mServerCid)));
}

TEST_F(Sessions, GroupsAndBroadcasts)
{
    NetworkSession* other = Create(3);
    // Connections accepted at this second address join group 7, while those at mAddress stay in
    // group 0.
    Address second = Host(*mServer, Address::_TYPE_TCP, 7);
    _dword cidA = 0, cidB = 0, cidC = 0;
    // a and b belong to session 2 and c to session 3. b and c connect to the second address, so
    // group 7 has two members from different sessions.
    const _dword a = ConnectAndWait(*mClient, *mServer, mAddress, cidA);
    const _dword b = ConnectAndWait(*mClient, *mServer, second, cidB);
    const _dword c = ConnectAndWait(*other, *mServer, second, cidC);
    EXPECT_EQ(2u, mServer->GetGroupConnectionNumber(7));
    EXPECT_EQ(7u, mServer->GetConnectionGroup(cidC));
    EXPECT_EQ(0u, mServer->GetConnectionGroup(cidA));
    int seen = 0;
    for (_dword cid = mServer->GetGroupFirstConnection(7); cid != 0; cid = mServer->GetGroupNextConnection(cid))
        seen++;
    EXPECT_EQ(2, seen);

    const Bytes all = "to everyone";
    // Reaches all three connections, as no group is singled out.
    mServer->BroadcastNow(0, 0, all.data(), (_dword) all.size());
    const Bytes group = "to group 7 but c";
    // The second argument leaves out one connection, so of group 7 only b gets this packet.
    mServer->SendGroupNow(7, cidC, group.data(), (_dword) group.size());
    ASSERT_TRUE(Wait([&] {
        // a and c hold the broadcast alone, b holds the broadcast and the group packet.
        return Log().mPackets[Link(2, a)].size() == 1 && Log().mPackets[Link(2, b)].size() == 2 &&
               Log().mPackets[Link(3, c)].size() == 1;
    }));
    EXPECT_EQ(all, Packets(3, c)[0]);
    EXPECT_EQ(group, Packets(2, b)[1]);

    // Leaving a group keeps the id readable; the entry goes with its last member.
    mServer->CloseGroup(7, _true);
    EXPECT_EQ(0u, mServer->GetGroupConnectionNumber(7));
    EXPECT_EQ(7u, mServer->GetConnectionGroup(cidB));
}

TEST_F(Sessions, SendWithFlushIntervalZeroGoesAtOnce)
{
    Connect();
    mClient->SetFlushInterval(0);
    const Bytes now = "now";
    ASSERT_TRUE(mClient->Send(mClientCid, now.data(), (_dword) now.size()));
    // There is neither a Flush nor a wait after Send: with an interval of 0 nothing may be left in
    // the deferred queue when the call returns.
    Tessik::ScopedLock lock(Lock());
    EXPECT_EQ(0u, mClient->GetConnection(mClientCid)->GetDeferredNumber());
}

// Small packets (requests, pongs, the last piece of a chunk) must not wait
// for the peer's delayed acknowledgement, on the connecting side or the
// accepting one; nor may a stream of blocks, so both ends keep a send
// buffer.
TEST_F(Sessions, BothEndsOfATCPConnectionSendWithoutWaitingForDelayedAcknowledgements)
{
    Connect();
    Tessik::ScopedLock lock(Lock());
    const std::pair<NetworkSession*, _dword> ends[] = { { mClient, mClientCid }, { mServer, mServerCid } };
    for (const auto& end : ends)
    {
        // The cast is unchecked and holds only because the fixture hosts on TCP, which makes both
        // ends TCP connections.
        auto* connection = static_cast<Tessik::TCPConnection*>(end.first->GetConnection(end.second));
        ASSERT_NE(nullptr, connection);
        int nodelay = 0;
        int length = sizeof(nodelay);
        ASSERT_EQ(0, ::getsockopt((SOCKET) connection->GetSocket()->mHandle, IPPROTO_TCP, TCP_NODELAY,
                                  reinterpret_cast<char*>(&nodelay), &length));
        EXPECT_NE(0, nodelay) << "session " << end.first->GetSessionID();
        int buffer = 0;
        // getsockopt writes the length it used back into this variable, so it is set again before
        // the next call.
        length = sizeof(buffer);
        ASSERT_EQ(0, ::getsockopt((SOCKET) connection->GetSocket()->mHandle, SOL_SOCKET, SO_SNDBUF,
                                  reinterpret_cast<char*>(&buffer), &length));
        EXPECT_GT(buffer, 0) << "session " << end.first->GetSessionID();
    }
}

TEST_F(Sessions, TheAlternateAddressShortensOnlyTheDefaultConnectingTimeout)
{
    const Address nowhere = ReleasedAddress();
    const Address alternate = ReleasedAddress();
    ASSERT_TRUE(mClient->Connect(nowhere, 0, 0, 1));
    const _dword first = mClient->GetLastConnectionID();
    ASSERT_TRUE(mClient->SetAlternateAddress(first, alternate));
    // With an alternate to fall back on, the default of 40000 ms is cut to 20000.
    EXPECT_EQ(20000, mClient->GetConnectingTimeout(first));
    ASSERT_TRUE(mClient->Connect(nowhere, 0, 0, 1));
    const _dword second = mClient->GetLastConnectionID();
    // A time-out set by the caller is kept, even though 30000 is longer than the shortened
    // default.
    mClient->SetConnectingTimeout(second, 30000);
    ASSERT_TRUE(mClient->SetAlternateAddress(second, alternate));
    EXPECT_EQ(30000, mClient->GetConnectingTimeout(second));
}

// A connect that times out tries its alternate Address under the same id.
TEST_F(Sessions, AFailedConnectRetriesTheAlternateAddress)
{
    const _dword cid = ConnectNowhere();
    ASSERT_TRUE(mClient->SetAlternateAddress(cid, mAddress));
    // Setting the alternate shortened the time-out to 20000 ms, so one more millisecond ends the
    // first attempt.
    Clock::AdvanceTestClock(20001);
    ASSERT_TRUE(Wait([&] { return Log().Has(Log().mCreated, Link(2, cid)); }));
    EXPECT_TRUE(Log().mFailed.empty());
    Address remote = {};
    mClient->GetRemoteAddress(cid, remote);
    // The id is the same but the connection now names the alternate as its remote address.
    EXPECT_EQ(mAddress, remote);
}

TEST_F(Sessions, FindConnectionByRemoteAddress)
{
    Connect();
    // Address and second argument must both match. The connection is found with 0 but not with 5,
    // and a search that finds nothing returns id 0.
    EXPECT_EQ(mClientCid, mClient->FindConnection(mAddress, 0));
    EXPECT_EQ(0u, mClient->FindConnection(mAddress, 5));
    EXPECT_EQ(0u, mClient->FindConnection(NetworkTest::Loopback(Address::_TYPE_TCP, 9), 0));
}

// Id 9 was never given out. Each call has to answer with its neutral value: the closed phase, a
// latency of -1, false, or no event at all.
TEST_F(Sessions, OperationsOnIdsThatAreNotLiveDoNothing)
{
    EXPECT_EQ((_dword) INetworkSession::_PHASE_CLOSED, mClient->GetConnectionPhase(9));
    EXPECT_EQ(-1, mClient->GetConnectionLatency(9));
    EXPECT_FALSE(mClient->SendNow(9, "x", 1));
    EXPECT_FALSE(mClient->SendTimeouts(9));
    mClient->Close(9, _true);
    // Filled in beforehand, so that the comparison shows GetLocalAddress clearing the result and
    // not merely leaving it untouched.
    Address address = NetworkTest::Loopback(Address::_TYPE_TCP, 5);
    mClient->GetLocalAddress(9, address);
    EXPECT_EQ(Address(), address);
    EXPECT_TRUE(Log().mFailed.empty());
}

// The game library calls sessions by slot, the way this table does.
TEST_F(Sessions, SlotsAnswerThroughAPlainTableOfFunctionPointers)
{
    // A member function called through a plain pointer: __thiscall passes the first argument the
    // way a member call passes its object.
    typedef _dword(__thiscall * Getter)(void*);
    typedef void(__thiscall * Setter)(void*, _dword);
    // The first pointer in the object leads to its table of virtual functions. The cast to the
    // interface comes first so that the interface's own table is read.
    void** table = *reinterpret_cast<void***>(static_cast<INetworkSession*>(mClient));
    void* self = static_cast<INetworkSession*>(mClient);
    // The slot numbers follow the order in which the interface declares its virtual functions.
    // Adding, removing or moving one before slot 85 shifts those behind it and breaks callers that
    // use fixed slots.
    EXPECT_EQ(2u, reinterpret_cast<Getter>(table[7])(self));
    // Slots 10 and 11 are a setter and its getter, so the 250 written through one must come back
    // through the other.
    reinterpret_cast<Setter>(table[10])(self, 250);
    EXPECT_EQ(250u, reinterpret_cast<Getter>(table[11])(self));
    EXPECT_EQ(0u, reinterpret_cast<Getter>(table[13])(self));
    // The slot returns a pointer to the statistics interface, so the object is cast to that base
    // before the addresses are compared.
    EXPECT_EQ(static_cast<Tessik::INetworkStatistics*>(&mClient->GetStatistics()),
              reinterpret_cast<void* (__thiscall*) (void*)>(table[85])(self));
}

/*
 * Wires a network manager's callbacks to one shared log and waits on that log, so a test can drive
 * sessions and check what they raised. SetUp makes the log and registers the callbacks; these file
 * events under a {session, connection} pair, and the wait helpers poll conditions over the result.
 * The callbacks are free functions, so they reach the log and the manager through static pointers,
 * which SetUp must fill first. RawPeer, ConnectRequest and Noise stand beside this and supply
 * hand-made traffic from an ordinary socket.
 */
#include "tests/Network/Support/SessionFixture.h"

#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/SocketSystem.h"

#include <algorithm>

namespace SessionTest
{

using Tessik::Address;

SessionLog* SessionFixture::sLog = nullptr;
Tessik::NetworkManager* SessionFixture::sManager = nullptr;

namespace
{

// Callbacks receive only ids, so the session is looked up again here. It must still be registered
// while the callback runs, as its pointer is used at once.
void RecordReason(_dword session, _dword connection)
{
    Tessik::INetworkSession* owner = SessionFixture::Manager().GetSession(session);
    SessionFixture::Log().mReasons[Link(session, connection)] = owner->GetCloseReasonText(connection);
}

void OnCreated(_dword session, _dword connection)
{
    SessionFixture::Log().mCreated.push_back(Link(session, connection));
}

void OnDeleted(_dword session, _dword connection)
{
    SessionFixture::Log().mDeleted.push_back(Link(session, connection));
    RecordReason(session, connection);
}

void OnPacket(_dword session, _dword connection, void* data, _dword length)
{
    // Copied by length, so zero bytes survive and the log does not depend on how long data stays
    // valid.
    const Bytes bytes(static_cast<const char*>(data), length);
    SessionFixture::Log().mPackets[Link(session, connection)].push_back(bytes);
    // The packet is logged before the hook runs, so the hook already finds it in mPackets.
    if (SessionFixture::Log().mOnPacket)
        SessionFixture::Log().mOnPacket(Link(session, connection), bytes);
}

void OnLatency(_dword session, _dword connection, _dword latency)
{
    SessionFixture::Log().mLatencies[Link(session, connection)].push_back(latency);
}

void OnFailed(_dword session, _dword connection)
{
    SessionFixture::Log().mFailed.push_back(Link(session, connection));
    RecordReason(session, connection);
}

}

bool SessionLog::Has(const std::vector<Link>& links, Link link) const
{
    return std::find(links.begin(), links.end(), link) != links.end();
}

void SessionFixture::SetUp()
{
    ManagerTest::SetUp();
    // The log must exist before the callbacks are registered, because they write to it through
    // sLog.
    sLog = new SessionLog();
    sManager = mManager;
    mManager->SetCreateConnectionCallback(OnCreated, 0);
    mManager->SetDeleteConnectionCallback(OnDeleted, 0);
    mManager->SetReceivePacketCallback(OnPacket, 0);
    mManager->SetLatencyCallback(OnLatency, 0);
    mManager->SetConnectFailedCallback(OnFailed, 0);
}

void SessionFixture::TearDown()
{
    // The manager goes down first: a callback raised during its teardown still needs the log,
    // which is freed only afterwards.
    ManagerTest::TearDown();
    delete sLog;
    sLog = nullptr;
}

Tessik::NetworkSession* SessionFixture::Create(_dword id, _dword maxconnections)
{
    return static_cast<Tessik::NetworkSession*>(mManager->CreateSession(id, maxconnections));
}

Address SessionFixture::Host(Tessik::INetworkSession& session, _word type, _dword group)
{
    Address address = NetworkTest::Loopback(type);
    EXPECT_TRUE(session.Host(address, group));
    // Overwrites the requested address with the one in use, since a client needs the port that was
    // really chosen.
    EXPECT_TRUE(session.GetHostAddress(group, address));
    return address;
}

_dword SessionFixture::ConnectAndWait(Tessik::INetworkSession& client, Tessik::INetworkSession& server,
                                      const Address& address, _dword& servercid, _dword group)
{
    // Counted before Connect so that earlier connections do not end the wait: with 2 entries
    // already logged, it ends at 4, one more for each side.
    const size_t before = sLog->mCreated.size();
    EXPECT_TRUE(client.Connect(address, group, 0, server.GetSessionID()));
    const _dword clientcid = client.GetLastConnectionID();
    EXPECT_TRUE(Wait([&] { return sLog->mCreated.size() >= before + 2; }));
    servercid = 0;
    Tessik::ScopedLock lock(Lock());
    // The last match wins, so a server with older connections yields its newest one; servercid
    // stays 0 if there is none.
    for (const Link& link : sLog->mCreated)
        if (link.first == server.GetSessionID())
            servercid = link.second;
    return clientcid;
}

bool SessionFixture::Wait(const std::function<bool()>& condition)
{
    return NetworkTest::WaitUntil(condition, mManager);
}

bool SessionFixture::WaitTicking(const std::function<bool()>& condition)
{
    return NetworkTest::WaitTicking(condition, mManager);
}

void SessionFixture::AdvanceThroughAnUpdate(_dword milliseconds)
{
    // Static because the callback below captures nothing and can reach only variables of static
    // lifetime.
    static volatile LONG sLastUpdate;
    sLastUpdate = 0;
    const _dword target = Tessik::Clock::GetTickCount() + milliseconds;
    // Installed before the clock moves, so the update at the new time cannot slip by unseen. From
    // tick 1000 with 50 milliseconds, only an update stamped 1050 ends the wait.
    mManager->SetUpdateCallback([](_dword now) { ::InterlockedExchange(&sLastUpdate, (LONG) now); });
    Tessik::Clock::AdvanceTestClock(milliseconds);
    EXPECT_TRUE(Wait([&] { return (_dword) sLastUpdate == target; }));
    mManager->SetUpdateCallback(nullptr);
}

std::vector<Bytes> SessionFixture::Packets(_dword session, _dword connection)
{
    Tessik::ScopedLock lock(Lock());
    // Returns a copy, usable after the lock is released; a link without packets gives an empty
    // vector.
    return sLog->mPackets[Link(session, connection)];
}

RawPeer::RawPeer(int type) : mSocket(::socket(AF_INET, type, 0))
{
    DWORD timeout = NetworkTest::_GENEROUS_WAIT;
    ::setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, (const char*) &timeout, sizeof(timeout));
    if (type == SOCK_DGRAM)
    {
        // The port stays 0, so the system picks one. A TCP socket needs no bind here, as connect
        // gives it a local address.
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(NetworkTest::_LOOPBACK);
        ::bind(mSocket, (sockaddr*) &local, sizeof(local));
    }
}

RawPeer::~RawPeer()
{
    ::closesocket(mSocket);
}

bool RawPeer::Connect(const Address& address)
{
    Tessik::SocketAddressIn target;
    Tessik::SocketSystem::ToSocketAddress(address, target);
    return ::connect(mSocket, (sockaddr*) &target, sizeof(target)) == 0;
}

bool RawPeer::Send(const Bytes& bytes)
{
    return ::send(mSocket, bytes.data(), (int) bytes.size(), 0) == (int) bytes.size();
}

bool RawPeer::SendTo(const Address& address, const Bytes& bytes)
{
    Tessik::SocketAddressIn target;
    Tessik::SocketSystem::ToSocketAddress(address, target);
    return ::sendto(mSocket, bytes.data(), (int) bytes.size(), 0, (sockaddr*) &target, sizeof(target)) ==
           (int) bytes.size();
}

Bytes RawPeer::Receive(size_t size)
{
    Bytes bytes(size, 0);
    // A single recv: a TCP stream may return fewer bytes than size, even if more follow later.
    const int received = ::recv(mSocket, &bytes[0], (int) size, 0);
    return received > 0 ? bytes.substr(0, received) : Bytes();
}

bool RawPeer::WaitForClose()
{
    char byte = 0;
    // Only an orderly close returns 0. Unread data returns 1 and a time-out or reset returns -1,
    // so pending bytes must be received before this is called.
    return ::recv(mSocket, &byte, 1, 0) == 0;
}

Bytes ConnectRequest(_dword code, _dword tosession, _dword fromsession, _dword fromconnection)
{
    Tessik::ConnectPacket packet;
    Tessik::PacketBuilder::BuildConnect(packet, fromsession, fromconnection, 0, 0);
    // Code and target session are set after BuildConnect, so nothing it writes to the header can
    // replace them.
    packet.mHeader.mSecretCode = (_word) code;
    packet.mHeader.mSessionID = (_word) tosession;
    return Bytes(reinterpret_cast<const char*>(&packet), sizeof(packet));
}

Bytes Noise(size_t length, unsigned int seed)
{
    Bytes data(length, ' ');
    for (size_t i = 0; i < length; i++)
    {
        // Unsigned overflow wraps, so a seed gives the same bytes on every run. The byte comes
        // from bits 16 to 23, as the low bits of such a generator repeat quickly; seed 7 gives
        // 0x6C first.
        seed = seed * 1103515245 + 12345;
        data[i] = (char) (seed >> 16);
    }
    return data;
}

}

// Test support of the session tests: a manager per test whose default session
// callbacks record every event, helpers to host, connect and wait over
// loopback, and a blocking Winsock client that plays a peer by hand.
#pragma once

#include "tests/Network/Support/NetworkTestSupport.h"

#include "Source/Network/Sessions/NetworkSession.h"

#include <winsock2.h>

#include <map>
#include <string>
#include <vector>

namespace SessionTest
{

typedef std::string Bytes;
typedef std::pair<_dword, _dword> Link;  // {session id, connection id}

// What the session callbacks saw; read and written under the manager's lock.
struct SessionLog
{
    std::vector<Link> mCreated;
    std::vector<Link> mDeleted;
    std::vector<Link> mFailed;
    std::map<Link, std::vector<Bytes>> mPackets;
    std::map<Link, std::vector<_dword>> mLatencies;
    // The close reason text of each deleted or failed connection, read in
    // its callback.
    std::map<Link, std::wstring> mReasons;
    // Runs inside the packet callback, once per packet.
    std::function<void(Link, const Bytes&)> mOnPacket;

    bool Has(const std::vector<Link>& links, Link link) const;
};

class SessionFixture : public NetworkTest::ManagerTest
{
public:
    static SessionLog& Log() { return *sLog; }
    static Tessik::NetworkManager& Manager() { return *sManager; }

protected:
    void SetUp() override;
    void TearDown() override;

    Tessik::NetworkSession* Create(_dword id, _dword maxconnections = 16);
    // Hosts session on 127.0.0.1 with a system-chosen port; returns the
    // Address it listens at.
    Tessik::Address Host(Tessik::INetworkSession& session, _word type = Tessik::Address::_TYPE_TCP, _dword group = 0);
    // Connects client to server's Address and waits until both sides raised
    // created; returns the client's connection id, and the server's in
    // servercid.
    _dword ConnectAndWait(Tessik::INetworkSession& client, Tessik::INetworkSession& server,
                          const Tessik::Address& address, _dword& servercid, _dword group = 0);
    // Waits for condition under the manager's lock, on the frozen clock.
    bool Wait(const std::function<bool()>& condition);
    // Wait, with the engine clock moving a millisecond per poll (for what
    // happens at the manager's updates).
    bool WaitTicking(const std::function<bool()>& condition);
    // Moves the engine clock by milliseconds and waits until the manager's
    // update has run at the new time: its sessions were updated before.
    void AdvanceThroughAnUpdate(_dword milliseconds);
    // The payloads session received on connection so far.
    std::vector<Bytes> Packets(_dword session, _dword connection);

private:
    static SessionLog* sLog;
    static Tessik::NetworkManager* sManager;
};

// A blocking loopback TCP or UDP socket of the test thread.
class RawPeer
{
public:
    explicit RawPeer(int type = SOCK_STREAM);
    ~RawPeer();

    bool Connect(const Tessik::Address& address);
    bool Send(const Bytes& bytes);
    bool SendTo(const Tessik::Address& address, const Bytes& bytes);
    // Up to size bytes within the wait bound; "" on time-out or close.
    Bytes Receive(size_t size = 2048);
    // 1 when the peer closed the stream within the wait bound.
    bool WaitForClose();

private:
    SOCKET mSocket;
};

// Helpers for hand-made packets.
Bytes ConnectRequest(_dword code, _dword tosession, _dword fromsession, _dword fromconnection);
Bytes Noise(size_t length, unsigned int seed = 7);

}

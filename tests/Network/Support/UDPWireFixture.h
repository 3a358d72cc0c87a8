// Test support of the reliable UDP connection tests: one UDPConnection on a
// socket of a real network manager, talking to a plain socket of the test (the
// peer). The test reads what the connection sends from the peer socket and
// hands it crafted datagrams through ProcessData, under the manager's lock, so
// every packet on the wire is under the test's control. Timers move with the
// engine's test clock.
#pragma once

#include "tests/Network/Support/ConnectionFixture.h"
#include "tests/Network/Support/NetworkTestSupport.h"
#include "tests/Network/Support/UDPTestSupport.h"

#include "Source/Network/Connections/UDPConnection.h"

#include <memory>

namespace UDPTest
{

// The events of a session, on the manager's buffers and sockets.
class ManagerRecorder : public ConnectionTest::ConnectionRecorder
{
public:
    explicit ManagerRecorder(Tessik::NetworkManager& manager) : mManager(manager) {}

    Tessik::BufferManager& GetBufferManager() override { return mManager.GetBufferManager(); }
    Tessik::SocketIO& GetSocketIO() override { return mManager.GetSocketIO(); }

private:
    Tessik::NetworkManager& mManager;
};

class UDPWireTest : public NetworkTest::ManagerTest
{
protected:
    enum
    {
        _CODE = 0x5A17,
        _LOCAL_SESSION = 1,
        _LOCAL_ID = 1,
        _PEER_SESSION = 2,
        _PEER_ID = 2,
    };

    void SetUp() override;
    void TearDown() override;

    // A new connection (session 1, id 1, code 0x5A17) to the peer socket,
    // introduced through helper when one is given.
    void MakeConnection(Tessik::NATHelper* helper = nullptr);
    // Connect, the peer's accept, and the connection's final accept: _PHASE_CONNECTED.
    void Handshake(_dword delay = 0);

    // A packet from the peer: code, the connection's session and id, the
    // sequence and acknowledgement fields and the ack flag.
    Bytes FromPeer(_byte type, _word sequence, _word acknowledge, const Bytes& body = Bytes(), _byte frame = 0,
                   _bool ackflag = _true) const;
    // Hands the datagram to the connection; its answer.
    bool Deliver(const Bytes& datagram);
    // The next datagram at the peer socket ("" when none came in time).
    Bytes Receive();
    // Every datagram the connection sent until now: a marker is sent behind
    // them from the same socket and read back last.
    std::vector<Bytes> Drain();
    // The acknowledgement field of the one acknowledgement-only packet sent
    // until now; -1 when none or several were sent.
    int SoleAcknowledgement();
    // Runs the connection's update at the engine's time, moved on by ms.
    bool UpdateAfter(_dword milliseconds);
    // Sends a data payload at once.
    bool SendData(const Bytes& payload);
    // Payloads the connection delivered.
    const std::vector<Bytes>& Payloads() const { return mEvents->mPayloads; }

    std::unique_ptr<ManagerRecorder> mEvents;
    std::unique_ptr<Tessik::UDPConnection> mConnection;
    Tessik::SocketRecord* mSocket = nullptr;
    std::unique_ptr<PlainSocket> mPeer;
    Tessik::Address mPeerAddress = {};
};

// Header fields of a sent datagram.
_byte TypeOf(const Bytes& datagram);
_word SequenceOf(const Bytes& datagram);
_word AcknowledgeOf(const Bytes& datagram);
_byte AckFlagOf(const Bytes& datagram);
// The datagrams of a type.
std::vector<Bytes> OfType(const std::vector<Bytes>& datagrams, _byte type);
// A packet record as bytes.
template <typename Record>
Bytes BytesOfRecord(const Record& record)
{
    return Bytes(reinterpret_cast<const char*>(&record), sizeof(Record));
}

}

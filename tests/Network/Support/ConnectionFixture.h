// Test support of the connection tests: connections without sockets. A
// LoopConnection keeps every packet it sends; a ConnectionPair carries them to
// the other side's ProcessData, so the handshake, pings and the three data
// framings run between two connections in one thread. The ConnectionRecorder
// context records the events a session would raise.
#pragma once

#include "Source/Common/System/Clock.h"
#include "Source/Network/Connections/Connection.h"
#include "Source/Network/Connections/ConnectionContext.h"
#include "Source/Network/Sockets/BufferManager.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Sockets/SocketTable.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

#include <string>
#include <vector>

namespace ConnectionTest
{

typedef std::string Bytes;

// The events and settings a session would give its connections.
class ConnectionRecorder : public Tessik::ConnectionContext
{
public:
    ConnectionRecorder();
    ~ConnectionRecorder();

    Tessik::BufferManager& GetBufferManager() override { return mBuffers; }
    Tessik::SocketIO& GetSocketIO() override { return mSocketIO; }
    void OnConnected(Tessik::Connection& connection) override { mConnected.push_back(connection.mLocalConnectionID); }
    void OnPayload(Tessik::Connection& connection, void* data, _dword length, void* buffer) override;
    void OnLatency(Tessik::Connection& connection, _bool notify) override;
    _bool IsDeferred() override { return mDeferred; }
    _dword GetMaxContentSize() override { return mMaxContentSize; }
    _bool IsTickcountMode() override { return _false; }
    _dword GetSessionTickcount() override { return 0; }
    void AdoptSessionTickcount(_dword) override {}

    Tessik::NetworkStatistic mStatistic;
    Tessik::BufferManager mBuffers;
    Tessik::SocketTable mSockets;
    Tessik::CriticalSection mLock;
    Tessik::SocketIO mSocketIO;
    std::vector<_dword> mConnected;
    std::vector<Bytes> mPayloads;
    std::vector<int> mLatencies;       // every estimate recorded
    std::vector<int> mLatencyEvents;   // the estimates reported as events
    _bool mDeferred = _false;
    _dword mMaxContentSize = 1024 * 1024;
};

// A connection that keeps what it sends instead of posting it.
class LoopConnection : public Tessik::Connection
{
public:
    LoopConnection(ConnectionRecorder& context, _dword session, _dword id, _bool initiator);

    _dword GetProtocol() override { return _PROTOCOL_TCP; }
    _bool Connect() override;
    void Close() override { mPhase = Tessik::INetworkSession::_PHASE_CLOSED; }
    _bool Send(Tessik::NetworkOperation* operation) override;
    _bool PostReceive() override { return _true; }
    // One whole packet per call, copied into a pooled buffer first.
    _bool ProcessData(void* data, _dword length) override;

    // Packets sent and not yet taken, oldest first.
    std::vector<Bytes> mSent;
    // Sends from now on fail.
    _bool mFailSends = _false;

private:
    ConnectionRecorder& mRecorder;
};

// Two connections, session 1 / id 1 initiating and session 2 / id 2
// accepting, with one code; Pump carries packets both ways until none is left.
class ConnectionPair
{
public:
    explicit ConnectionPair(_bool compress = _false);

    // The handshake: the initiator's request, the answer and the final accept.
    void Handshake();
    // Carries packets until both sides are quiet; 0 when a side rejected one.
    bool Pump();

    ConnectionRecorder mInitiatorEvents;
    ConnectionRecorder mAcceptorEvents;
    LoopConnection mInitiator;
    LoopConnection mAcceptor;
};

// Little-endian reads and writes of packet fields, for golden layouts.
_dword ReadDword(const Bytes& bytes, size_t offset);
_word ReadWord(const Bytes& bytes, size_t offset);
void WriteWord(Bytes& bytes, size_t offset, _word value);
void WriteDword(Bytes& bytes, size_t offset, _dword value);
// Text-like and incompressible content of a length.
Bytes TextLike(size_t length);
Bytes Noise(size_t length, unsigned int seed = 12345);
// A packet from its record.
template <typename Record>
Bytes BytesOf(const Record& record)
{
    return Bytes(reinterpret_cast<const char*>(&record), sizeof(Record));
}

}

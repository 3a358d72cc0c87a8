// Tessik::TCPConnection: a connection over one TCP socket. It connects with
// the socket layer's overlapped connect, sends each packet as one overlapped
// send and cuts the received stream back into packets. TCP keeps order and
// delivery, so no close packet announces the end: the peer sees the stream
// end.
#pragma once

#include "Network/Connection.h"
#include "Network/PacketStreamSplitter.h"
#include "Network/SocketRecord.h"

namespace Tessik
{

class TCPConnection : public Connection, private PacketStreamSplitter::Sink
{
public:
    enum
    {
        _TCP_CONNECTED_TIMEOUT = 120000,
    };

    // A connection on the socket record (asserted "mTCPSocket != _null").
    TCPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local, const Address& remote);
    ~TCPConnection() override;

    _dword GetProtocol() override { return _PROTOCOL_TCP; }
    // Posts the overlapped connect (_PHASE_CONNECTING); the connect request follows
    // when it completes.
    _bool Connect() override;
    // Flushes a connected link's defer buffer, then _PHASE_CLOSED.
    void Close() override;
    _bool Send(NetworkOperation* operation) override;
    _bool PostReceive() override;
    // data is a pooled buffer's data address.
    _bool ProcessData(void* data, _dword length) override;
    // A connect request on the accepting side brings the connection code.
    _bool ProcessPacket(Packet* packet) override;

    SocketRecord* GetSocket() const { return mTCPSocket; }
    _dword GetHeldSize() const { return mSplitter.GetHeldSize(); }

private:
    _bool OnPacket(Packet* packet, void* buffer) override;

    SocketRecord* mTCPSocket;
    PacketStreamSplitter mSplitter;
};

}

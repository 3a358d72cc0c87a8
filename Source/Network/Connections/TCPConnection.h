// Tessik::TCPConnection: a connection over one TCP socket. It connects with
// the socket layer's overlapped connect, posts a packet at once while few of
// its sends are in flight and gathers the packets that queue up behind them
// into one send each time one completes; it receives blocks that grow to
// many packets while the stream fills them (and shrink back when it idles,
// so that a host of quiet links holds little) and cuts the stream back into
// packets. TCP keeps order and delivery, so no
// close packet announces the end: the peer sees the stream end.
#pragma once

#include "Source/Network/Connections/Connection.h"
#include "Source/Network/Connections/TCPSendGather.h"
#include "Source/Network/Packets/PacketStreamSplitter.h"
#include "Source/Network/Sockets/SocketRecord.h"

namespace Tessik
{

class TCPConnection : public Connection, private PacketStreamSplitter::Sink
{
public:
    enum
    {
        _TCP_CONNECTED_TIMEOUT = 120000,
        // Sends posted and not completed beyond which packets are held for
        // the next gathered send.
        _MAX_SENDS_IN_FLIGHT = 2,
        // Bytes one receive takes in at most.
        _MAX_RECEIVE_BLOCK = 64 * 1024,
    };

    // A connection on the socket record (asserted "mTCPSocket != _null").
    TCPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local, const Address& remote);
    ~TCPConnection() override;

    _dword GetProtocol() override { return _PROTOCOL_TCP; }
    // Posts the overlapped connect (_PHASE_CONNECTING); the connect request follows
    // when it completes.
    _bool Connect() override;
    // Flushes a connected link's defer buffer and posts every held packet,
    // then _PHASE_CLOSED.
    void Close() override;
    // Posts the packet, or holds it behind the sends in flight (0 when the
    // held bytes would pass the socket layer's waiting cap: the link is then
    // broken with the send-failure reason).
    _bool Send(NetworkOperation* operation) override;
    // Posts what was held, gathered, while the sends in flight allow.
    _bool OnSendCompleted() override;
    _bool IsSending() const override { return mSendsInFlight > 0 || !mGather.IsEmpty(); }
    _bool PostReceive() override;
    // data is a pooled buffer's data address.
    _bool ProcessData(void* data, _dword length) override;
    // A connect request on the accepting side brings the connection code.
    _bool ProcessPacket(Packet* packet) override;

    SocketRecord* GetSocket() const { return mTCPSocket; }
    _dword GetHeldSize() const { return mSplitter.GetHeldSize(); }
    // Packets waiting for a gathered send, and the sends in flight.
    _dword GetHeldSendNumber() const { return mGather.GetHeldNumber(); }
    _dword GetHeldSendBytes() const { return mGather.GetHeldBytes(); }
    _dword GetSendsInFlight() const { return mSendsInFlight; }
    // The capacity of the next receive.
    _dword GetReceiveBlock() const { return mReceiveBlock; }

private:
    _bool OnPacket(Packet* packet, void* buffer) override;
    _bool Hold(NetworkOperation* operation);
    // Posts one record (named for this connection); a failed post releases
    // it and breaks the link.
    _bool Post(NetworkOperation* operation);
    // Posts gathered held packets while fewer than limit sends are in flight.
    _bool SendHeld(_dword limit);
    // A receive of length bytes filled its block: the next one doubles (up
    // to _MAX_RECEIVE_BLOCK); one that filled less than a quarter halves it
    // (down to one packet).
    void AdaptReceiveBlock(_dword length);

    SocketRecord* mTCPSocket;
    PacketStreamSplitter mSplitter;
    TCPSendGather mGather;
    _dword mSendsInFlight;
    _dword mReceiveBlock;
};

}

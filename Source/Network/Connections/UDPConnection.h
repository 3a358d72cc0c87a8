// Tessik::UDPConnection: a connection over a UDP socket that it shares with
// other connections and the session's hosting. It adds what TCP would give:
// 16-bit sequence numbers, a cumulative acknowledgement in every packet, a
// send queue with retransmission under a congestion window (UDPSendQueue),
// fast retransmit on the third duplicate acknowledgement, a retransmission
// time-out (RetransmitTimer) and a receive-side reorder buffer. Data may go
// unreliably, and small data packets may be merged into one datagram. A
// connect asks the NAT helper to introduce this side to its target. Runs under
// the network lock.
#pragma once

#include "Source/Network/Connections/Connection.h"
#include "Source/Network/Connections/ReorderBuffer.h"
#include "Source/Network/Connections/RetransmitTimer.h"
#include "Source/Network/Connections/UDPPacketMerger.h"
#include "Source/Network/Connections/UDPSendQueue.h"
#include "Source/Network/Sockets/SocketRecord.h"

namespace Tessik
{

class NATHelper;
struct NetworkStatistic;

class UDPConnection : public Connection
{
public:
    enum
    {
        _ACKNOWLEDGE_DELAY = 100,  // ms an acknowledgement may wait for a packet to ride on
        _NO_FLUSH_MODE = 4,        // transfer mode in which only Flush transmits waiting packets
        _TRANSMIT_NEW = -1,        // Transmit: the packets not yet on their way
    };

    // A connection on the shared socket record (asserted "mUDPSocket !=
    // _null"); helper is the manager's NAT helper, null for none.
    UDPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local, const Address& remote,
                  NATHelper* helper = _null);
    // Releases every queued and buffered packet.
    ~UDPConnection() override;

    _dword GetProtocol() override { return _PROTOCOL_UDP; }
    // _PHASE_REQUESTED at once: the connect request goes out as a reliable
    // packet (so it is repeated until answered) and the NAT helper is asked to
    // introduce this side. 0 in _PHASE_CLOSED.
    _bool Connect() override;
    // A connected link flushes its defer buffer and sends the close packet;
    // then _PHASE_CLOSED.
    void Close() override;
    // Numbers, queues and sends one packet: a reliable one waits in the send
    // queue when the window is full, an unreliable one is then dropped. 0 when
    // the datagram could not be posted (a reliable packet stays queued).
    _bool Send(NetworkOperation* operation) override;
    // Posts a receive on the shared socket.
    _bool PostReceive() override;
    // One datagram (data is a pooled buffer's data address) holding packets
    // back to back; 0 rejects it. A gap or a duplicate in it is acknowledged
    // at once.
    _bool ProcessData(void* data, _dword length) override;
    // New-address notices reset a requesting connection; acknowledgements
    // need nothing more; the rest goes to the base.
    _bool ProcessPacket(Packet* packet) override;
    // The base checks, then retransmissions, the time-out and a due
    // acknowledgement.
    _bool Update(_dword now) override;
    // In transfer mode 4: what Update holds back.
    _bool Flush() override;

    // Back to the state of a new connection: window, sequence numbers and
    // acknowledgement state; every queued and buffered packet released.
    void Reset(_dword now);

    SocketRecord* GetSocket() const { return mUDPSocket; }
    const UDPSendQueue& GetSendQueue() const { return mSendQueue; }
    _dword GetReorderNumber() const { return mReorderBuffer.Number(); }
    _word GetNextSequence() const { return mNextSequence; }
    _word GetExpectedSequence() const { return mExpectedSequence; }

    // Test hook: the sequence number every connection made or reset from now
    // on starts at (so that tests cross the wrap from 65535 to 0 quickly).
    // Production never calls it.
    static void SetInitialSequence(_word sequence);

    // 1 for a packet that is numbered, queued and acknowledged on a
    // connection with (ordered) or without ordered ping and pong.
    static _bool IsReliable(const Packet& packet, _bool ordered);

private:
    void StampAcknowledgement(Packet& packet);
    _bool Post(NetworkOperation* operation);
    _bool PostCopy(const Packet& packet);
    _bool SendQueued(NetworkOperation* operation, Packet& packet, _dword now);
    _bool SendAcknowledgement();
    _bool IsAcknowledgementDue(_dword now) const;

    // The transmitter.
    void Transmit(int count);
    _bool TransmitQueued(_dword position, _dword now);
    _bool CanMerge(const Packet& packet) const;
    _bool FlushMerge();
    void CountResend(const Packet& packet);
    void RunRetransmissions();
    void CheckTimeout(_dword now);

    // Receiving.
    static _bool IsWellFramed(const _byte* data, _dword length);
    _bool ProcessOne(Packet* packet, _dword now);
    _bool ProcessReliable(Packet* packet, _dword now);
    _bool AcceptInOrder(Packet* packet, void* buffer);
    _bool Accept(Packet* packet);
    void ProcessAcknowledgement(const Packet& packet, _dword now);
    _bool ProcessNewAddress();
    NetworkStatistic& Statistic();

    SocketRecord* mUDPSocket;
    NATHelper* mNATHelper;
    UDPSendQueue mSendQueue;
    ReorderBuffer mReorderBuffer;
    UDPPacketMerger mMerger;
    RetransmitTimer mRetransmitTimer;
    _word mNextSequence;
    _word mExpectedSequence;
    _bool mAcknowledgeNow;
    _bool mAcknowledgePending;
    _dword mAcknowledgePendingSince;

    static _word sInitialSequence;
};

}

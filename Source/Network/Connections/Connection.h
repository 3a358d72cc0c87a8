// Tessik::Connection: one link of a session to one peer, the common state and
// behaviour of the TCP and the UDP connection: ids on both sides, the
// connection code, the phase, the close reason, time-outs, latency, byte
// histories, the handshake, ping and pong, and the three framings of data
// packets (lists, big packets, the deflate stream). Sessions own their
// connections; applications see them only through connection ids. All of it
// runs under the network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Connections/ConnectionContext.h"
#include "Source/Network/Connections/HeldPacketList.h"
#include "Source/Network/Connections/PacketCompression.h"
#include "Source/Network/Connections/TickHeader.h"
#include "Source/Network/Faces/INetworkSession.h"
#include "Source/Network/Packets/BigPacket.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Packets/PacketList.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

struct SocketRecord;

class Connection
{
public:
    enum
    {
        _PROTOCOL_TCP = 1,
        _PROTOCOL_UDP = 2,

        _HISTORY_SECONDS = 10,
        _PING_INTERVAL = 15000,
        _COUNTER_INTERVAL = 1000,
        _CONNECTED_TIMEOUT = 60000,
        _CONNECTING_TIMEOUT = 40000,
        _TIMEOUT_NEVER = -1,
        _TIMER_STOPPED = -1,
        _LATENCY_UNKNOWN = -1,
        _TRANSFER_MODE_DEFAULT = 2,
        _TRANSFER_MODE_MAX = 4,
    };

    // Connection flags.
    enum
    {
        _FLAG_INITIATOR    = 0x01,
        _FLAG_LAN          = 0x02,
        _FLAG_COMPRESSED   = 0x04,
        _FLAG_ORDERED      = 0x08,
        // The session's option 10 (SetOption10), carried into each connection
        // for modules that set it; nothing in the transport reads it.
        _FLAG_OPTION10     = 0x10,
        _FLAG_MERGE        = 0x40,
        _FLAG_UNRELIABLE   = 0x80,
        _FLAG_ASK_COMPRESS = 0x100,
    };

    // A new connection (_PHASE_NEW) on the socket, with the socket's netmask
    // (host order, -1 unknown) and both Addresses; all times start now.
    Connection(ConnectionContext& context, _dword socket, _dword netmask, const Address& local, const Address& remote);

    // Releases every buffer; logs the compression ratios of started streams.
    virtual ~Connection();
    // 1 TCP, 2 UDP.
    virtual _dword GetProtocol() = 0;
    // Starts connecting to the current remote Address; 0 when it cannot start.
    virtual _bool Connect() = 0;
    // Ends the link (_PHASE_CLOSED).
    virtual void Close() = 0;
    // Sends one operation record holding a whole packet; the code and the
    // peer's ids are written into its header. 0 when the send failed (the
    // record is then released). A packet whose compressed byte is 1 is part
    // of the deflate stream and must reach the peer reliably.
    virtual _bool Send(NetworkOperation* operation) = 0;
    // Posts the next receive; 0 when none could be posted.
    virtual _bool PostReceive() = 0;
    // Consumes received bytes; 0 rejects them (the receive path closes the
    // connection as invalid).
    virtual _bool ProcessData(void* data, _dword length) = 0;
    // One whole packet, checked in order and handled by type; 0 rejects it.
    virtual _bool ProcessPacket(Packet* packet);
    // The periodic checks at time now: 1 keep, 0 drop (closed or timed out).
    virtual _bool Update(_dword now);
    // Transmits what the protocol holds back for an explicit flush.
    virtual _bool Flush();
    // One of this connection's sends completed whole; 0 when what it held
    // back behind it could not be sent (the link is broken).
    virtual _bool OnSendCompleted() { return _true; }
    // 1 while earlier sends of this connection are still on their way (a
    // later payload may wait to join them).
    virtual _bool IsSending() const { return _false; }

    // Identity and settings (the session reads and writes them directly).
    _dword mSerial;
    _dword mSocketIndex;
    _dword mSecretCode;
    _dword mLocalSessionID;
    _dword mLocalConnectionID;
    _dword mRemoteSessionID;
    _dword mRemoteConnectionID;
    _dword mFlags;
    _dword mTransferMode;
    _dword mPhase;
    _dword mCloseReason;
    _dword mGroupID;
    _dword mUserData;
    int mTimer;
    int mConnectedTimeout;
    int mConnectingTimeout;
    Address mLocalAddress;
    Address mRemoteAddress;
    Address mCurrentRemoteAddress;
    Address mAlternateAddress;
    Connection* mNextInGroup;
    // Tickcount mode: the tick fields and the payloads held for a later tick.
    ConnectionTicks mTicks;
    HeldPacketList mHeld;

    // Sending: the payload framed and sent at once (a big packet when it does
    // not fit one packet); appended to the defer buffer; the defer buffer sent.
    // In tickcount mode the payload gets a tick header in front first. 0 when
    // a send failed.
    _bool SendNow(const void* data, _dword length);
    _bool SendDeferred(const void* data, _dword length);
    _bool FlushDeferred();
    // A control packet of the handshake, ping or time-outs, copied and sent.
    _bool SendControl(const void* packet, _dword size);
    // The connect request, with the flags of this connection's wishes.
    _bool SendConnectRequest();
    // The time-outs packet with this connection's connected time-out and
    // transfer mode.
    _bool SendTimeouts();

    // Sets the close reason when none is set yet.
    void SetCloseReason(_dword reason);
    // The time the connection started (its age counts from it).
    void Restart(_dword now);
    // Counts sent / received bytes into the totals and the current second.
    void CountSent(_dword bytes);
    void CountReceived(_dword bytes);
    // Marks the time of the last accepted data.
    void Received(_dword now) { mLastReceive = now; }

    _bool IsInitiator() const { return (mFlags & _FLAG_INITIATOR) != 0; }
    // The netmask of the local interface under the socket (host order; all
    // ones when none was found).
    _dword GetNetmask() const { return mNetmask; }
    _bool IsCompressed() const { return (mFlags & _FLAG_COMPRESSED) != 0; }
    int GetLatency() const { return mLatency; }
    _dword GetStartTime() const { return mStartTime; }
    _dword GetTotalBytesSent() const { return mBytesSent; }
    _dword GetTotalBytesReceived() const { return mBytesReceived; }
    _dword GetCurrentBytesSent() const { return mSentHistory[0]; }
    _dword GetCurrentBytesReceived() const { return mReceivedHistory[0]; }
    // Kilobytes per second over the last ten seconds.
    float GetSendSpeed() const { return Speed(mSentHistory); }
    float GetReceiveSpeed() const { return Speed(mReceivedHistory); }
    _dword GetDeferredNumber() const { return mDeferred.GetNumber(); }

    // The close reason's text: "TIME OUT", "LOCAL CLOSE", "REMOTE CLOSE",
    // "INVALID PACKET", "SEND ERROR", "RECV ERROR", "UNKNOWN" ("" for none).
    static const _char* GetCloseReasonText(_dword reason);

protected:
    // Names this connection in an operation record (null passes through), so
    // that its completion finds the connection.
    NetworkOperation* NameOperation(NetworkOperation* operation);
    // Posts one receive of up to capacity bytes on the connection's socket; 0
    // when closed, without a socket, or when the post fails.
    _bool PostReceiveOn(SocketRecord* socket, _dword capacity);
    // Smooths a latency sample into the estimate, records and reports it.
    void AdoptLatency(_dword sample);
    // Sends one logical packet of up to four pieces, the first its 24-byte
    // header, as it is or through the deflate stream.
    _bool TransmitPacket(const BufferManager::Piece* pieces, _dword number);
    // The pooled buffer that holds the packet being processed.
    void* mCurrentReceiveBuffer;
    BufferManager& mBufferManager;
    ConnectionContext& mContext;

private:
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    static float Speed(const _dword* history);
    _bool CheckHeader(const Packet& packet) const;
    _bool HandlePacket(Packet* packet);
    _bool SendBigPacket(const _byte* content, _dword length, _dword divisions);
    _bool SendPayloadNow(const void* data, _dword length);
    _bool SendPayloadDeferred(const void* data, _dword length);
    // Sends through send with the tick header of this connection in front of
    // the payload.
    _bool SendWithTickHeader(const void* data, _dword length, _bool deferred);
    // The session tickcount for an accept or a pong: 0 unless in tickcount mode.
    _dword TickcountToAnnounce();
    _bool SendFrame(_byte frame, const BufferManager::Piece* pieces, _dword number);

    // Handshake.
    _bool ProcessConnectRequest(const ConnectPacket& packet);
    _bool ProcessAccept(const AcceptPacket& packet);
    _bool AnswerAccept(const AcceptPacket& packet);
    _bool Establish(const AcceptPacket& packet);
    _bool IsLocalPeer() const;
    void AdoptAcceptedTickcount(_dword tickcount);

    // Ping, pong, time-outs and close.
    _bool SendPing();
    _bool ProcessPing(const PingPacket& packet);
    _bool ProcessPong(const PongPacket& packet);
    _bool ProcessTimeouts(const TimeoutsPacket& packet);
    _bool ProcessClose();

    // Data packets.
    _bool ProcessDataPacket(Packet* packet);
    _bool DispatchPayload(_byte frame, _byte* payload, _dword length, void* buffer);
    _bool DeliverList(_byte* body, _dword length, void* buffer);
    _bool DeliverBigPacket();

    _dword mLastUpdate;
    _dword mStartTime;
    _dword mLastPing;
    _dword mLastReceive;
    _dword mLastCounterShift;
    int mLatency;
    _dword mBytesSent;
    _dword mBytesReceived;
    _dword mSentHistory[_HISTORY_SECONDS];
    _dword mReceivedHistory[_HISTORY_SECONDS];
    _dword mNetmask;
    PacketList mDeferred;
    BigPacketAssembler mIncomplete;
    PacketCompressor mCompressor;
    PacketInflater mInflater;
};

}

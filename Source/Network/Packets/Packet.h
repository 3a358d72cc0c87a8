// Tessik::Packet: the 24-byte header in front of every engine packet over TCP
// and UDP, the packet types with their bodies, and the framing records of data
// packets. All multi-byte fields are little-endian; every record here is laid
// out byte for byte as it travels.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

#pragma pack(push, 1)

struct Packet
{
    enum
    {
        _PACKET_VERSION = 2,
        _MAX_PACKET_SIZE = 1280,  // whole packet, header included
    };

    // Packet types (mMagicCode).
    enum
    {
        _TYPE_NEW_ADDRESS    = 0x61,
        _TYPE_CONNECT        = 0x62,
        _TYPE_ACCEPT         = 0x63,
        _TYPE_CLOSE          = 0x64,
        _TYPE_TIMEOUTS       = 0x66,
        _TYPE_DATA           = 0xAD,
        _TYPE_NAT_KEEPALIVE  = 0xE1,
        _TYPE_NAT_INTRODUCE  = 0xE2,
        _TYPE_NAT_INTRODUCED = 0xE3,
        _TYPE_PING           = 0xF1,
        _TYPE_PONG           = 0xF2,
        _TYPE_ACK_ONLY       = 0xF3,
    };

    // Framing of a data packet's body (mPacketFlag).
    enum
    {
        _FRAME_SINGLE    = 0,
        _FRAME_LIST      = 1,
        _FRAME_BIG_FIRST = 4,
        _FRAME_BIG_NEXT  = 5,
        _FRAME_MERGED    = 6,
    };

    // Header flags (mFlags).
    enum
    {
        _FLAG_ORDERED_PING   = 0x0008,
        _FLAG_UNRELIABLE     = 0x0080,
        _FLAG_ASK_COMPRESS   = 0x0100,
        _FLAG_GRANT_COMPRESS = 0x0200,
    };

    _byte mVersion;          // _PACKET_VERSION
    _byte mMagicCode;        // packet type
    _byte mCompressed;       // 1: the body is output of the connection's deflate stream
    _byte mPacketFlag;       // framing of a data packet
    _word mSecretCode;       // the connection's code
    _word mSessionID;        // session id of the receiving side
    _word mConnectionID;     // connection id of the receiving side, 0 while unknown
    _word mFlags;
    _dword mReserved;
    _byte mAckFlag;          // bit 0: the acknowledgement field is reported (UDP)
    _byte mReserved2;
    _word mPacketSize;       // whole packet, header included
    _word mSequence;         // UDP reliable sequence number
    _word mAcknowledge;      // UDP: the next sequence number expected
};

// 0x61: the Address under which the receiver knows the sender (UDP only).
struct NewAddressPacket
{
    Packet mHeader;
    Address mAddress;
};

// 0x62: opens a connection.
struct ConnectPacket
{
    Packet mHeader;
    _word mSenderSessionID;
    _word mSenderConnectionID;
    _dword mSenderClock;
    _dword mZero;
};

// 0x63: answers a connect request, and the initiator's final answer.
struct AcceptPacket
{
    Packet mHeader;
    _word mSenderSessionID;
    _word mSenderConnectionID;
    _dword mSenderClock;
    _dword mEchoedClock;
    _dword mTickcount;       // the sender's session tickcount in tickcount mode, else 0
};

// 0x64: a UDP connection closes while connected.
struct ClosePacket
{
    Packet mHeader;
    _dword mZero;
};

// 0x66: the receiver's connected time-out and transfer mode.
struct TimeoutsPacket
{
    Packet mHeader;
    _dword mConnectedTimeout;
    _dword mTransferMode;
    _byte mZero[32];
};

// 0xF1: measures latency; carries the sender's smoothed latency.
struct PingPacket
{
    Packet mHeader;
    _dword mSenderClock;
    _dword mLatency;
    _byte mZero[16];
};

// 0xF2: answers a ping.
struct PongPacket
{
    Packet mHeader;
    _dword mEchoedClock;
    _dword mTickcount;
    _byte mZero[12];
};

// One element of a list packet: its size including these 4 bytes, then the
// payload.
struct PacketDivision
{
    _dword mPacketSize;
};

// In front of the content of a big packet's first part.
struct BigPacketHeader
{
    _dword mTotalSize;       // content bytes of the whole big packet
    _dword mDivisionNumber;  // 0: one payload, else the list elements it holds
};

#pragma pack(pop)

static_assert(sizeof(Packet) == 24, "the packet header is 24 bytes");
static_assert(offsetof(Packet, mSecretCode) == 4 && offsetof(Packet, mSessionID) == 6 &&
                  offsetof(Packet, mConnectionID) == 8 && offsetof(Packet, mFlags) == 10 &&
                  offsetof(Packet, mAckFlag) == 16 && offsetof(Packet, mPacketSize) == 18 &&
                  offsetof(Packet, mSequence) == 20 && offsetof(Packet, mAcknowledge) == 22,
              "packet header offsets");
static_assert(sizeof(NewAddressPacket) == 32, "new-address notice is 32 bytes");
static_assert(sizeof(ConnectPacket) == 36, "connect request is 36 bytes");
static_assert(sizeof(AcceptPacket) == 40, "accept is 40 bytes");
static_assert(sizeof(ClosePacket) == 28, "close is 28 bytes");
static_assert(sizeof(TimeoutsPacket) == 64, "time-outs packet is 64 bytes");
static_assert(sizeof(PingPacket) == 48, "ping is 48 bytes");
static_assert(sizeof(PongPacket) == 44, "pong is 44 bytes");
static_assert(sizeof(PacketDivision) == 4, "a division size field is 4 bytes");
static_assert(sizeof(BigPacketHeader) == 8, "the big header is 8 bytes");

}

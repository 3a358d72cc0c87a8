// Tessik::NetworkOperation: the record of one overlapped socket call, with what
// its completion needs to find its socket, its owner and its data. Records live
// in 80-byte pooled nodes of the buffer manager.
#pragma once

#include "Common/Link.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

// The platform's OVERLAPPED structure, field for field (checked where the
// platform headers are included).
struct OverlappedArea
{
    _dword mInternal;
    _dword mInternalHigh;
    _dword mOffset;
    _dword mOffsetHigh;
    void* mEvent;   // used only by the connect fallback
};

// The platform's IPv4 socket address (sockaddr_in): network byte order.
struct SocketAddressIn
{
    _word mFamily;
    _word mPort;
    _dword mAddress;
    _byte mZero[8];
};

struct NetworkOperation
{
    enum
    {
        _TYPE_TCP_ACCEPT  = 1,
        _TYPE_TCP_CONNECT = 2,
        _TYPE_TCP_SEND    = 3,
        _TYPE_TCP_RECEIVE = 4,
        _TYPE_UDP_SEND    = 5,
        _TYPE_UDP_RECEIVE = 6,
    };

    // The session id of an accepted socket whose owner is not known yet.
    static constexpr _dword _SESSION_UNKNOWN = 0xFFFFFFFF;

    OverlappedArea mOverlapped;  // first: the completion port hands it back
    _dword mType;
    _dword mSocket;              // socket index of the record the call names
    void* mWrapper;              // raw-socket wrapper, null for session sockets
    _dword mSessionID;
    _dword mConnectionID;
    void* mData;                 // a pooled buffer's data address
    _dword mLength;              // bytes to send, or capacity to receive into
    int mAddressLength;          // 16
    SocketAddressIn mAddress;    // UDP destination or sender
};

// A pooled node: the free-list link, then the record.
struct OperationNode
{
    Link<_dword>::Node mLink;
    NetworkOperation mOperation;
};

static_assert(sizeof(OverlappedArea) == 20, "OVERLAPPED is five words");
static_assert(sizeof(SocketAddressIn) == 16, "sockaddr_in is 16 bytes");
static_assert(sizeof(OperationNode) == 80, "an operation node is 80 bytes");
static_assert(offsetof(OperationNode, mOperation) == 12, "the link comes first");

}

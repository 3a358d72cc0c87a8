// Tessik::SocketRecord: one overlapped IPv4 socket of the network manager, with
// its users, its posted operations and the sends its limit holds back. Records
// live in the socket table; everything here runs under the network lock.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"
#include "Source/Network/Sockets/NetworkOperation.h"

namespace Tessik
{

struct SocketRecord
{
    enum
    {
        _KIND_TCP = Address::_TYPE_TCP,
        _KIND_UDP = Address::_TYPE_UDP,

        _USAGE_RAW    = -1,  // a socket behind a raw wrapper
        _USAGE_HELPER = 0,   // helper sockets and re-posted accepts

        _NETMASK_UNKNOWN = -1,
    };

    _dword mRefCount;        // hosting entries, connections, helpers, wrappers
    _dword mHandle;          // the platform socket
    int mUsageCode;          // the creating session's transfer mode, or above
    _dword mNetmask;         // host order; _NETMASK_UNKNOWN when none was found
    _dword mPendingSends;    // posted, not completed
    _dword mPendingReceives;
    void* mAcceptBuffer;     // pooled: the two addresses of an accepted socket
    void* mGatherBuffer;     // pooled: first bytes of an accepted socket
    _dword mGatheredBytes;
    _dword mSessionID;       // the accepting session while the first packet gathers
    Address mLocalAddress;   // read once from the platform, or preset
    Address mRemoteAddress;
    Queue<NetworkOperation*> mWaitingSends;
    _dword mWaitingBytes;    // bytes in mWaitingSends
    _dword mKind;            // _KIND_TCP or _KIND_UDP
    _dword mIndex;           // socket index: table slot and completion key

    SocketRecord(_dword kind, int usage, _dword handle, _dword netmask)
        : mRefCount(0), mHandle(handle), mUsageCode(usage), mNetmask(netmask), mPendingSends(0), mPendingReceives(0),
          mAcceptBuffer(_null), mGatherBuffer(_null), mGatheredBytes(0), mSessionID(0), mLocalAddress(),
          mRemoteAddress(), mWaitingSends(20, 10), mWaitingBytes(0), mKind(kind), mIndex(0)
    {
    }

    SocketRecord(const SocketRecord&) = delete;
    SocketRecord& operator=(const SocketRecord&) = delete;

    // Pending sends at which the record is busy: 64 for usage code 1, 512 for
    // usage code 3, 256 for any other.
    _dword GetSendLimit() const { return mUsageCode == 1 ? 64 : mUsageCode == 3 ? 512 : 256; }
    _bool IsBusy() const { return mPendingSends >= GetSendLimit(); }
};

}

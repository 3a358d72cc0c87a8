// Tessik::BTPeerLink: the record of a peer link (its connection user data):
// the peer's public address, the bytes asked of the peer and not yet
// received, the task the link was last given, how often the peer said that
// it lacks a file, the engine-clock second of the last request, and how fast
// the link delivers. The session frees it with the link.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/BT/Peers/BTLinkRate.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

struct BTPeerLink
{
    enum
    {
        // A link with less asked of it than this is given more requests.
        _MORE_REQUESTS_BELOW = 0x30000,
    };

    Address mAddress;
    _dword mRequestedBytes;
    _dword mCurrentTask;
    _dword mMissCount;
    _dword mLastRequestTime;
    BTLinkRate mRate;

    explicit BTPeerLink(const Address& address)
        : mAddress(address), mRequestedBytes(0), mCurrentTask(0), mMissCount(0), mLastRequestTime(0)
    {
    }
};

}

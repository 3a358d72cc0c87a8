// Tessik::TickHeader: the 24 bytes in front of every payload while a session
// runs in tickcount mode, telling the receiver when (and with which others) to
// deliver it; and Tessik::ConnectionTicks, what a connection keeps of them.
#pragma once

#include "Common/TessikTypes.h"

#include <stddef.h>

namespace Tessik
{

#pragma pack(push, 1)

struct TickHeader
{
    _dword mHoldKey;       // 0: none; held packets of one key are released together
    _dword mSendTickcount; // the sender's session tickcount when it sent the payload
    _dword mDeliveryTick;  // 0: deliver at once
    _dword mTimedKey;      // 0: none; else the delivery tick grows by that timed value
    _dword mTickValue;
    _dword mZero;
};

#pragma pack(pop)

static_assert(sizeof(TickHeader) == 24, "a tick header is 24 bytes");
static_assert(offsetof(TickHeader, mDeliveryTick) == 8 && offsetof(TickHeader, mTickValue) == 16,
              "tick header offsets");

// A connection's tick fields: what the last delivered header said, and the
// words of the headers in front of its next outgoing payloads (they stay
// until changed).
struct ConnectionTicks
{
    _dword mReceivedTickcount;
    _dword mTickValue;
    _dword mReceivedTickValue;
    _dword mHoldKey;
    _dword mDeliveryTick;
    _dword mTimedKey;
};

}

// Tessik::OversizedDatagramReport: datagrams that did not fit a receive
// buffer. The system completes such a receive with an error; the datagram is
// dropped (its receive is posted again like any other) and counted here, and
// the error output gets one line at most per interval, so that a sender that
// floods a socket with them cannot flood the log as well. Runs under the
// network lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

class OversizedDatagramReport
{
public:
    enum
    {
        // At most one line per this many milliseconds.
        _INTERVAL_MS = 10000,
    };

    OversizedDatagramReport();

    // 1 when a failed receive's error says that its datagram was larger than
    // the buffer.
    static _bool IsOversized(_dword error);
    // Counts one dropped datagram from sender at the time now; prints a line
    // with the sender and the drops since the last line unless one was
    // printed less than the interval ago.
    void Count(const Address& sender, _dword now);
    // Datagrams dropped in all.
    _dword GetDroppedNumber() const { return mDropped; }

private:
    _dword mDropped;
    _dword mUnreported;
    _dword mLastReport;
    _bool mReported;
};

}

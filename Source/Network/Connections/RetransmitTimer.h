// Tessik::RetransmitTimer: the retransmission time-out of a reliable UDP
// connection. The time-out is twice the smoothed latency plus 100 ms, kept
// between 500 and 1500 ms (500 while no latency is known), counted from a
// base that moves whenever the peer acknowledges something new, a first
// packet enters an empty send queue, or the time-out fires. Runs under the
// network lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class RetransmitTimer
{
public:
    enum
    {
        _MIN_TIMEOUT = 500,
        _MAX_TIMEOUT = 1500,
        _TIMEOUT_MARGIN = 100,
    };

    explicit RetransmitTimer(_dword now) : mBase(now) {}

    // The time-out in ms for a smoothed latency (negative: not measured).
    static _dword GetTimeout(int latency)
    {
        if (latency < 0)
            return _MIN_TIMEOUT;
        const _qword timeout = 2 * (_qword) latency + _TIMEOUT_MARGIN;
        if (timeout < _MIN_TIMEOUT)
            return _MIN_TIMEOUT;
        return timeout > _MAX_TIMEOUT ? (_dword) _MAX_TIMEOUT : (_dword) timeout;
    }
    // 1 once now has reached the base plus the time-out.
    _bool IsDue(_dword now, int latency) const { return now - mBase >= GetTimeout(latency); }
    // The timer counts from now.
    void Restart(_dword now) { mBase = now; }
    _dword GetBase() const { return mBase; }

private:
    _dword mBase;
};

}

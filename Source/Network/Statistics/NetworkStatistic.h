// Tessik::NetworkStatistic: the network manager's process-wide counters of
// operations, sockets, connections, bytes and UDP reliability events. A plain
// 136-byte block: the manager hands out its address, so readers in other
// modules see the same layout. Counting happens under the network lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

struct NetworkStatistic
{
    // A counter of things in use and the highest value it reached.
    struct Gauge
    {
        _dword mUsed;
        _dword mMaximal;
    };

    // Completed transfers and their bytes.
    struct Traffic
    {
        _dword mNumber;
        _dword mBytes;
    };

    enum
    {
        _OPERATION_ALL = 0,     // index of the gauge of all operation types
        _OPERATION_TYPES = 7,   // the gauge of all, then one per type 1 to 6
    };

    _dword mDuration;                        // ms since start, from 1
    Gauge mOperations[_OPERATION_TYPES];     // posted overlapped operations
    _dword mTotalSocketUsed;
    _dword mCurrentSocketUsed;
    _dword mMaxSocketUsed;
    _dword mTotalConnectionUsed;
    _dword mCurrentConnectionUsed;
    _dword mMaxConnectionUsed;
    Traffic mTCPSend;
    Traffic mTCPReceive;
    Traffic mUDPSend;
    Traffic mUDPResend;
    Traffic mUDPReceive;
    _dword mUDPInOrder;
    _dword mUDPInDisorder;
    _dword mUDPDropped;

    // Clears every counter and sets the duration to 1.
    void Reset();
    // An operation of type (1 to 6; others are ignored) was posted / finished.
    void CountOperationPosted(_dword type);
    void CountOperationFinished(_dword type);
    // A socket was created; its close is counted by the socket table.
    void CountSocketCreated();
    // One completed transfer of bytes.
    static void CountTraffic(Traffic& traffic, _dword bytes);
    // Writes the "[NK] Network Statistic" report to the trace.
    void Print() const;
};

static_assert(sizeof(NetworkStatistic) == 136, "the counter block is 34 words");
static_assert(offsetof(NetworkStatistic, mTotalSocketUsed) == 60, "sockets follow the seven operation gauges");
static_assert(offsetof(NetworkStatistic, mTCPSend) == 84, "traffic follows the connections");
static_assert(offsetof(NetworkStatistic, mUDPDropped) == 132, "the drop count is the last word");

}

// Tessik::BTStatistics: the traffic record of one BT session, handed out by
// its statistics slot: durations, byte and file counters, ten one-second
// samples each way (element 0 the current second) and the bytes exchanged
// with each peer address. Kept under the network manager's lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Sockets/Address.h"

namespace Tessik
{

struct BTPeerTraffic
{
    Address mPeer;
    _dword mBytesDown;
    _dword mBytesUp;
};

struct BTStatistics
{
    enum
    {
        _SAMPLE_NUMBER = 10,
    };

    _dword mDuration;      // ms counted by the one-second step
    _dword mReceived;      // bytes of every message received
    _dword mFiles;         // files completed
    _dword mDataDown;      // file data bytes accepted from peers
    _dword mDataUp;        // file data bytes sent to peers
    _dword mRequestsUp;    // upload requests served since the last report
    _dword mDownSamples[_SAMPLE_NUMBER];
    _dword mUpSamples[_SAMPLE_NUMBER];
    Array<BTPeerTraffic> mPeersNow;
    Array<BTPeerTraffic> mPeersTotal;

    BTStatistics();

    // Keep-totals 0: duration and received 1, every other counter and both
    // sample arrays 0, both peer arrays emptied. Otherwise only the current
    // peer array is emptied.
    void Reset(_dword keeptotals);
    // Moves both sample arrays one place towards the end; element 0 becomes 0.
    void ShiftSamples();
    // Adds bytes down (or up) for peer to both peer arrays, appending the
    // peer where absent.
    void AddPeerBytes(const Address& peer, _dword down, _dword up);
    // The sum of the ten samples of one direction.
    static _dword SumSamples(const _dword* samples);
};

}

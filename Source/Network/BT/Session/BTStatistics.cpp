/*
 * Counts the traffic of a session in total and per peer address. AddPeerBytes books the same bytes
 * in a current and a total list, which differ only because Reset can empty the first alone. The
 * sample arrays work as shift registers with the newest value in front.
 */
#include "Source/Network/BT/Session/BTStatistics.h"

#include <string.h>

namespace Tessik
{

namespace
{

void AddTo(Array<BTPeerTraffic>& peers, const Address& peer, _dword down, _dword up)
{
    for (_dword i = 0; i < peers.Number(); i++)
    {
        if (peers[i].mPeer != peer)
            continue;
        peers[i].mBytesDown += down;
        peers[i].mBytesUp += up;
        return;
    }
    // Reached only when no entry matched, which keeps one entry per address.
    const BTPeerTraffic traffic = { peer, down, up };
    peers.Append(traffic);
}

}

BTStatistics::BTStatistics()
    : mDuration(1), mReceived(1), mFiles(0), mDataDown(0), mDataUp(0), mRequestsUp(0), mDownSamples(), mUpSamples(),
      mPeersNow(20, 10), mPeersTotal(20, 10)
{
}

void BTStatistics::Reset(_dword keeptotals)
{
    mPeersNow.Clear();
    if (keeptotals != 0)
        return;
    mDuration = 1;
    mReceived = 1;
    mFiles = 0;
    mDataDown = 0;
    mDataUp = 0;
    mRequestsUp = 0;
    memset(mDownSamples, 0, sizeof(mDownSamples));
    memset(mUpSamples, 0, sizeof(mUpSamples));
    mPeersTotal.Clear();
}

void BTStatistics::ShiftSamples()
{
    // The ranges overlap, hence memmove. Nine values move up and the oldest drops out: 5, 3, 8 at
    // the front becomes 0, 5, 3, 8.
    memmove(mDownSamples + 1, mDownSamples, (_SAMPLE_NUMBER - 1) * sizeof(_dword));
    memmove(mUpSamples + 1, mUpSamples, (_SAMPLE_NUMBER - 1) * sizeof(_dword));
    mDownSamples[0] = 0;
    mUpSamples[0] = 0;
}

void BTStatistics::AddPeerBytes(const Address& peer, _dword down, _dword up)
{
    AddTo(mPeersNow, peer, down, up);
    AddTo(mPeersTotal, peer, down, up);
}

_dword BTStatistics::SumSamples(const _dword* samples)
{
    _dword sum = 0;
    for (_dword i = 0; i < _SAMPLE_NUMBER; i++)
        sum += samples[i];
    return sum;
}

}

// The statistics of a BT session: the bookkeeping of file data both ways, and
// the slots of the printed summary and the reset.
#include "Source/Network/BT/Session/BTSession.h"
#include "Source/Network/Sockets/AddressText.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/StringFormatter.h"
#include "Source/Common/Threads/Lock.h"

namespace Tessik
{

// One piece is booked in four places: with its peer link, in the session total, in the current
// sample and in the traffic of the remote address. They have to grow together, or the budget, the
// report and the printed summary would disagree.
void BTSession::RecordDownload(_dword connection, _dword bytes)
{
    Address remote;
    GetRemoteAddress(connection, remote);
    mPeers.AddDownload(connection, bytes);
    mStatistics.mDataDown += bytes;
    // Slot 0 is the running second: the download budget is tested against it, and SecondStep
    // shifts the samples on.
    mStatistics.mDownSamples[0] += bytes;
    mStatistics.AddPeerBytes(remote, bytes, 0);
}

void BTSession::RecordUpload(_dword connection, _dword bytes)
{
    Address remote;
    GetRemoteAddress(connection, remote);
    mPeers.AddUpload(connection, bytes);
    mStatistics.mDataUp += bytes;
    mStatistics.mUpSamples[0] += bytes;
    // Counts calls, not bytes. SendClientReport sends it as the number of uploaded files and sets
    // it back to 0, so it covers the time since the last report.
    mStatistics.mRequestsUp++;
    mStatistics.AddPeerBytes(remote, 0, bytes);
}

void BTSession::PrintStatistics()
{
    ScopedLock lock(ManagerLock());
    Trace::PrintTime();
    Trace::Print(L"[BT] BT Session Statistic\r\n");
    Trace::Print(L"  Total File Downloaded : %u\r\n", mStatistics.mFiles);
    Trace::Print(L"  Total Bytes Downloaded : %u(%s)\r\n", mStatistics.mDataDown,
                 StringFormatter::FormatBytes(mStatistics.mDataDown).Text());
    Trace::Print(L"  Total Bytes Uploaded : %u(%s)\r\n", mStatistics.mDataUp,
                 StringFormatter::FormatBytes(mStatistics.mDataUp).Text());
    // OnPacket counts whole messages of every link kind in mReceived, so this is the share of file
    // data in all BT traffic: 900 data bytes of 1000 received print 90.0%. The cast comes before
    // the division, since a whole-number division would drop the fraction.
    Trace::Print(L"  Useful Data Rate %3.1f%%\r\n", (double) mStatistics.mDataDown / mStatistics.mReceived * 100.0);
    Trace::Print(L"  Total Peer Number : %u\r\n", mStatistics.mPeersTotal.Number());
    for (_dword i = 0; i < mStatistics.mPeersTotal.Number(); i++)
    {
        const BTPeerTraffic& peer = mStatistics.mPeersTotal[i];
        Trace::Print(L"  - Peer %s, Bytes Downloaded %s, Bytes Uploaded %s\r\n", AddressText(peer.mPeer).Get(),
                     StringFormatter::FormatBytes(peer.mBytesDown).Text(),
                     StringFormatter::FormatBytes(peer.mBytesUp).Text());
    }
}

void BTSession::ResetStatistics(_dword keeptotals)
{
    ScopedLock lock(ManagerLock());
    mStatistics.Reset(keeptotals);
}

}

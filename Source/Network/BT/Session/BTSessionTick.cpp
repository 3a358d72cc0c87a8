// The per-update tick of a BT session: uploads, completions, held file data,
// pending activations, and once a second the duration, the task counts, the
// periodic report to the tracker, the ageing of the upload streams, the
// peer links' silent requests given up and more asked, and the step of the
// traffic samples; last the links that got buffered messages in
// this pass of the network thread are flushed.
#include "Source/Network/BT/Session/BTSession.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/BT/Messages/BTMessageBuilder.h"
#include "Source/Network/BT/Peers/BTPeerLink.h"

namespace Tessik
{

void BTSession::Tick()
{
    const _dword now = Clock::GetTickCount();
    mPeers.ConnectionManagerStep(_false);
    mPeers.ExpireStep();
    SendPeersRequest(_false);
    mUploads.ProcessRequests();
    mTaskManager.ProcessCompletions();
    mDelivery.DeliverHeldData();
    ActivatePendingTasks(now);
    if (now - mLastTick >= _SECOND)
        SecondStep(now);
    FlushPassLinks();
}

_bool BTSession::SendInPass(_dword connection, const void* data, _dword length)
{
    mSendPass.Note(connection);
    return Send(connection, data, length);
}

void BTSession::FlushPassLinks()
{
    if (mSendPass.IsEmpty())
        return;
    Array<_dword> links(8, 8);
    mSendPass.Take(links);
    for (_dword i = 0; i < links.Number(); i++)
        Flush(links[i]);
}

void BTSession::SecondStep(_dword now)
{
    mStatistics.mDuration += now - mLastTick;
    _dword normal = 0, background = 0;
    mTaskManager.OnSecondTick(now, normal, background);
    SendClientReport(now);
    mUploads.AgeCache();
    RequestChunksOfIdleLinks(now);
    mMonitor.PostStep();
    mStatistics.ShiftSamples();
    mLastTick = now;
}

// Every peer link gives up the requests that got no data for as long as a
// chunk waits for its data; one with room for more requests is then given
// some, but for one whose close has begun.
void BTSession::RequestChunksOfIdleLinks(_dword now)
{
    const _dword kinds[] = { _LINK_PEER_OUT, _LINK_PEER_IN };
    for (_dword kind : kinds)
        for (_dword cid = GetGroupFirstConnection(kind); cid != 0; cid = GetGroupNextConnection(cid))
        {
            BTPeerLink* link = GetPeerLink(cid);
            if (link == _null)
                continue;
            link->GiveUpSilentRequests(now, BTTask::_CHUNK_TIMEOUT);
            if (link->mRequestedBytes < BTPeerLink::_MORE_REQUESTS_BELOW && !IsLinkGoing(cid))
                mTaskManager.RequestChunks(cid);
        }
}

// The report goes out once the login answer gave this client its public
// address: at the first one-second step, then when more than a minute passed.
void BTSession::SendClientReport(_dword now)
{
    const _dword tracker = GetGroupFirstConnection(_LINK_TRACKER);
    if (tracker == 0 || !mPeers.KnowsOwnAddress() || !mTrackerLink.IsReportDue(now))
        return;
    mTrackerLink.MarkReportSent(now);
    BTClientInfoMessage report = {};
    report.mDLPeerNumber = GetGroupConnectionNumber(_LINK_PEER_OUT);
    report.mULPeerNumber = GetGroupConnectionNumber(_LINK_PEER_IN);
    report.mDLSpeed = BTStatistics::SumSamples(mStatistics.mDownSamples) / 10240.0f;
    report.mULSpeed = BTStatistics::SumSamples(mStatistics.mUpSamples) / 10240.0f;
    report.mDataRate = (float) mStatistics.mDataDown / (float) mStatistics.mReceived;
    mTaskManager.CountDownloads(report.mNormalTaskNumber, report.mBackgroundTaskNumber);
    report.mDLFileNumber = mStatistics.mFiles;
    report.mULFileNumber = mStatistics.mRequestsUp;
    report.mId = mPeers.GetOwnEntry().mPublic;
    const _dword size = BTMessageBuilder::BuildClientInfo(mSendBuffer, _SEND_BUFFER_SIZE, report);
    SetUnreliable(_true);
    SendGroup(_LINK_TRACKER, 0, mSendBuffer, size);
    SetUnreliable(_false);
    mStatistics.mRequestsUp = 0;
}

}

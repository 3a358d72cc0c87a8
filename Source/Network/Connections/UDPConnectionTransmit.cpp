// The transmitter of a reliable UDP connection: the queue walk that sends
// packets waiting for the window or resends them from the front, merging
// small data packets into one datagram where the connection asks for it.
#include "Source/Network/Connections/UDPConnection.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

// count: _TRANSMIT_NEW for the packets not yet on their way (as far as the
// window allows), else that many packets from the front again.
void UDPConnection::Transmit(int count)
{
    const _bool fresh = count == _TRANSMIT_NEW;
    if (mPhase == INetworkSession::_PHASE_CLOSED || (fresh && mSendQueue.AllTransmitted()))
        return;
    if (fresh && !mSendQueue.HasRoom(1))
    {
        if (!IsAcknowledgementDue(Clock::GetTickCount()))
            return;
        mSendQueue.OpenForAcknowledgement();
    }
    const _dword now = Clock::GetTickCount();
    _dword sent = 0;
    for (_dword position = fresh ? mSendQueue.GetSentIndex() : 0; position < mSendQueue.Number(); position++)
    {
        const _dword size = mSendQueue.At(position)->mPacketSize;
        if (fresh && !mSendQueue.HasRoom(size))
            break;
        if (!fresh && sent == (_dword) count)
            break;
        if (fresh)
            mSendQueue.CountTransmitted(size);
        sent++;
        TransmitQueued(position, now);
    }
    FlushMerge();
}

// One queued packet: the first transmission marks it sent (and starts its
// latency sample), a later one is counted as a resend; it joins the merge in progress, starts one, or goes
// out alone.
_bool UDPConnection::TransmitQueued(_dword position, _dword now)
{
    Packet* packet = mSendQueue.At(position);
    if (!mSendQueue.IsSent(position))
        mSendQueue.StampFirstSend(position, now);
    else
        CountResend(*packet);
    const _bool mergeable = CanMerge(*packet);
    if (mMerger.Number() != 0)
    {
        if (mergeable && mMerger.Fits(*packet) && mMerger.Join(packet))
            return _true;
        FlushMerge();
    }
    if (mergeable)
    {
        mMerger.Begin(packet);
        return _true;
    }
    return PostCopy(*packet);
}

_bool UDPConnection::CanMerge(const Packet& packet) const
{
    return (mFlags & _FLAG_MERGE) && mPhase == INetworkSession::_PHASE_CONNECTED && !IsCompressed() &&
           UDPPacketMerger::IsMergeable(packet);
}

// A merge of one packet is that packet alone.
_bool UDPConnection::FlushMerge()
{
    if (mMerger.Number() == 0)
        return _true;
    if (mMerger.Number() == 1)
    {
        const Packet* first = mMerger.GetFirst();
        mMerger.Abandon();
        return PostCopy(*first);
    }
    Packet* merged = mMerger.Finish();
    if (merged == _null)
        return _false;
    StampAcknowledgement(*merged);
    const BufferManager::Piece piece = { merged, merged->mPacketSize };
    NetworkOperation* operation = NameOperation(mBufferManager.AllocGatherOperation(&piece, 1, _false));
    mBufferManager.ReleaseBuffer(merged);
    return operation != _null && Post(operation);
}

void UDPConnection::CountResend(const Packet& packet)
{
    NetworkStatistic::CountTraffic(Statistic().mUDPResend, packet.mPacketSize);
}

}

// Receiving on a reliable UDP connection: the packets of one datagram, their
// acknowledgement fields, in-order delivery through the reorder buffer and
// the unpacking of merged packets.
#include "Source/Network/Connections/UDPConnection.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Connections/SequenceNumber.h"
#include "Source/Network/Sockets/SocketIO.h"
#include "Source/Network/Statistics/NetworkStatistic.h"

namespace Tessik
{

NetworkStatistic& UDPConnection::Statistic()
{
    return mContext.GetSocketIO().GetNetworkStatistic();
}

// Every packet must fit what is left of the datagram and be at least a
// header long (a shorter size would never move the walk on), and no bytes
// may be left over: the datagram is checked whole before any packet of it
// is acted on.
_bool UDPConnection::IsWellFramed(const _byte* data, _dword length)
{
    _dword index = 0;
    while (length - index >= sizeof(Packet))
    {
        const _dword size = reinterpret_cast<const Packet*>(data + index)->mPacketSize;
        if (size < sizeof(Packet) || size > length - index)
            return _false;
        index += size;
    }
    return index == length;
}

_bool UDPConnection::ProcessData(void* data, _dword length)
{
    _byte* bytes = static_cast<_byte*>(data);
    if (mPhase == INetworkSession::_PHASE_CLOSED || !IsWellFramed(bytes, length))
        return _false;
    const _dword now = Clock::GetTickCount();
    _bool accepted = _true;
    for (_dword index = 0; accepted && index < length && mPhase != INetworkSession::_PHASE_CLOSED;)
    {
        Packet* packet = reinterpret_cast<Packet*>(bytes + index);
        index += packet->mPacketSize;
        mCurrentReceiveBuffer = data;
        accepted = ProcessOne(packet, now);
    }
    mCurrentReceiveBuffer = _null;
    if (accepted && mAcknowledgeNow && mTransferMode != _NO_FLUSH_MODE)
        SendAcknowledgement();
    return accepted;
}

// A packet of the datagram: it must carry this connection's code (all but the
// new-address notice, which the target sends without one) before any of its
// fields is acted on.
_bool UDPConnection::ProcessOne(Packet* packet, _dword now)
{
    if (packet->mVersion != Packet::_PACKET_VERSION)
        return _false;
    if (packet->mMagicCode == Packet::_TYPE_NEW_ADDRESS)
        return ProcessPacket(packet);
    if (packet->mSecretCode != (_word) mSecretCode)
        return _false;
    ProcessAcknowledgement(*packet, now);
    if (IsReliable(*packet, (mFlags & _FLAG_ORDERED) != 0))
        return ProcessReliable(packet, now);
    Statistic().mUDPInOrder++;
    return ProcessPacket(packet);
}

void UDPConnection::ProcessAcknowledgement(const Packet& packet, _dword now)
{
    const UDPSendQueue::AckResult result =
        mSendQueue.ProcessAcknowledgement(packet.mAcknowledge, (packet.mAckFlag & 1) != 0, now, mTransferMode);
    if (result.mReleased == 0)
        return;
    mRetransmitTimer.Restart(now);
    if (result.mHasSample)
        AdoptLatency(result.mSample);
}

// The expected packet is delivered with every buffered one it makes due; a
// packet ahead waits in the reorder buffer; anything else is a duplicate.
// Gaps and duplicates are acknowledged at once (ProcessData), each one, so
// that a burst with a lost packet gives the sender its three duplicates, and
// so is a repaired gap behind which another one remains; an acknowledgement
// of packets in order waits at most 100 ms from the first of them for a
// packet to ride on.
_bool UDPConnection::ProcessReliable(Packet* packet, _dword now)
{
    if (!mAcknowledgePending)
        mAcknowledgePendingSince = now;
    mAcknowledgePending = _true;
    const _word ahead = SequenceNumber::Distance(packet->mSequence, mExpectedSequence);
    if (ahead == 0)
    {
        Statistic().mUDPInOrder++;
        _bool accepted = AcceptInOrder(packet, mCurrentReceiveBuffer);
        void* buffer = _null;
        while (accepted && mPhase != INetworkSession::_PHASE_CLOSED &&
               (packet = mReorderBuffer.TakeNext(mExpectedSequence, buffer)) != _null)
        {
            accepted = AcceptInOrder(packet, buffer);
            mBufferManager.ReleaseBuffer(buffer);
        }
        mAcknowledgeNow = mReorderBuffer.Number() != 0;
        return accepted;
    }
    if (ahead >= ReorderBuffer::_MAX_AHEAD)
        Statistic().mUDPDropped++;
    else
    {
        const ReorderBuffer::InsertResult result =
            mReorderBuffer.Insert(mExpectedSequence, packet, mCurrentReceiveBuffer);
        if (result == ReorderBuffer::_DUPLICATE)
            Statistic().mUDPDropped++;
        else if (result == ReorderBuffer::_DISORDERED)
            Statistic().mUDPInDisorder++;
    }
    mAcknowledgeNow = _true;
    return _true;
}

_bool UDPConnection::AcceptInOrder(Packet* packet, void* buffer)
{
    if (!Accept(packet))
        return _false;
    void* current = mCurrentReceiveBuffer;
    mCurrentReceiveBuffer = buffer;
    const _bool accepted = ProcessPacket(packet);
    mCurrentReceiveBuffer = current;
    return accepted;
}

// The expected sequence moves past the packet; a merged packet becomes the
// list it carries and moves it past every packet merged into it, which may
// leave buffered packets behind.
_bool UDPConnection::Accept(Packet* packet)
{
    if (packet->mPacketFlag != Packet::_FRAME_MERGED)
    {
        mExpectedSequence++;
        return _true;
    }
    const _dword merged = UDPPacketMerger::CountMerged(*packet);
    if (merged == 0)
        return _false;
    packet->mPacketFlag = Packet::_FRAME_LIST;
    packet->mPacketSize = (_word) (packet->mPacketSize - sizeof(MergeTrailer));
    mExpectedSequence = SequenceNumber::Advance(mExpectedSequence, merged);
    mReorderBuffer.PurgeBehind(mExpectedSequence);
    return _true;
}

}

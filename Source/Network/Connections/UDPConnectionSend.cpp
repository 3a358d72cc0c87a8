// Sending on a reliable UDP connection: numbering, queueing, the window test
// of a new packet, and the acknowledgement fields of every datagram.
#include "Source/Network/Connections/UDPConnection.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/SocketIO.h"

namespace Tessik
{

namespace
{

#pragma pack(push, 1)

// 0xF3: carries nothing but the acknowledgement fields of its header.
struct AcknowledgementPacket
{
    Packet mHeader;
    _dword mZero;
};

#pragma pack(pop)

static_assert(sizeof(AcknowledgementPacket) == 28, "an acknowledgement-only packet is 28 bytes");

// Data may go unreliably, except big-packet parts (a lost part loses the
// whole) and compressed carriers (a lost one breaks the stream).
_bool MayGoUnreliably(const Packet& packet)
{
    return packet.mMagicCode == Packet::_TYPE_DATA && packet.mCompressed == 0 &&
           packet.mPacketFlag != Packet::_FRAME_BIG_FIRST && packet.mPacketFlag != Packet::_FRAME_BIG_NEXT;
}

}

_bool UDPConnection::Send(NetworkOperation* operation)
{
    Packet* packet = static_cast<Packet*>(operation->mData);
    TESSIK_ASSERT( operation->mLength >= sizeof( Packet ) && operation->mLength == packet->mPacketSize );
    if (mPhase == INetworkSession::_PHASE_CLOSED || mUDPSocket == _null)
    {
        mBufferManager.ReleaseOperation(operation);
        return _false;
    }
    NameOperation(operation);
    if ((mFlags & _FLAG_UNRELIABLE) && MayGoUnreliably(*packet))
        packet->mFlags |= Packet::_FLAG_UNRELIABLE;
    packet->mSecretCode = (_word) mSecretCode;
    packet->mSessionID = (_word) mRemoteSessionID;
    packet->mConnectionID = (_word) mRemoteConnectionID;
    packet->mAcknowledge = mExpectedSequence;
    packet->mAckFlag = 0;
    if (IsReliable(*packet, (mFlags & _FLAG_ORDERED) != 0))
        return SendQueued(operation, *packet, Clock::GetTickCount());
    const _bool acknowledgement = packet->mMagicCode == Packet::_TYPE_ACK_ONLY;
    if (!acknowledgement && !mSendQueue.HasRoom(UDPSendQueue::_SEGMENT))
    {
        mBufferManager.ReleaseOperation(operation);
        return _true;
    }
    StampAcknowledgement(*packet);
    if (acknowledgement)
        packet->mAckFlag = 1;
    return Post(operation);
}

// A reliable packet goes out at once only behind packets already sent and
// within the window; otherwise it waits in the queue, not marked sent.
_bool UDPConnection::SendQueued(NetworkOperation* operation, Packet& packet, _dword now)
{
    packet.mSequence = mNextSequence++;
    if (mSendQueue.Number() == 0)
        mRetransmitTimer.Restart(now);
    const _bool leaves = mSendQueue.AllTransmitted() && mSendQueue.HasRoom(packet.mPacketSize);
    mSendQueue.Append(operation->mData, now, leaves);
    if (!leaves)
    {
        mBufferManager.ReleaseOperation(operation);
        return _true;
    }
    mSendQueue.CountTransmitted(packet.mPacketSize);
    StampAcknowledgement(packet);
    return Post(operation);
}

// The expected sequence in every datagram; the ack flag reports an
// acknowledgement that was pending, which this datagram now delivers.
void UDPConnection::StampAcknowledgement(Packet& packet)
{
    packet.mAcknowledge = mExpectedSequence;
    packet.mAckFlag = mAcknowledgePending ? 1 : 0;
    mAcknowledgePending = _false;
    mAcknowledgeNow = _false;
}

_bool UDPConnection::Post(NetworkOperation* operation)
{
    if (mContext.GetSocketIO().SendUDP(*mUDPSocket, operation, mCurrentRemoteAddress))
        return _true;
    mBufferManager.ReleaseOperation(operation);
    return _false;
}

// Queued packets go out as copies: an earlier send of the same buffer may
// still be reading it while these header fields change.
_bool UDPConnection::PostCopy(const Packet& packet)
{
    const BufferManager::Piece piece = { &packet, packet.mPacketSize };
    NetworkOperation* operation = NameOperation(mBufferManager.AllocGatherOperation(&piece, 1, _true));
    if (operation == _null)
        return _false;
    StampAcknowledgement(*static_cast<Packet*>(operation->mData));
    return Post(operation);
}

_bool UDPConnection::SendAcknowledgement()
{
    AcknowledgementPacket packet;
    PacketBuilder::InitHeader(packet.mHeader, Packet::_TYPE_ACK_ONLY, sizeof(packet));
    packet.mZero = 0;
    return SendControl(&packet, sizeof(packet));
}

_bool UDPConnection::IsAcknowledgementDue(_dword now) const
{
    return mAcknowledgeNow || (mAcknowledgePending && now - mAcknowledgePendingSince >= _ACKNOWLEDGE_DELAY);
}

}

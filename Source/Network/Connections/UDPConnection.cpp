/*
 * Starts, times and ends a link that numbers its packets over UDP. Connect sends the request, and
 * ProcessNewAddress sends it afresh once an introduction is answered. Update drives
 * retransmission, the time-out check and due acknowledgements, in that order; in transfer mode 4
 * Flush does the first and last instead. They share one send queue and the acknowledgement flags,
 * which Reset returns to their start along with the sequence counters.
 */
#include "Source/Network/Connections/UDPConnection.h"

#include "Source/Common/System/Clock.h"
#include "Source/Network/Helpers/NATHelper.h"
#include "Source/Network/Packets/PacketBuilder.h"
#include "Source/Network/Sockets/SocketIO.h"

namespace Tessik
{

_word UDPConnection::sInitialSequence = 0;

// The base is built before the body's assertion runs, so its arguments test the socket for null
// themselves.
UDPConnection::UDPConnection(ConnectionContext& context, SocketRecord* socket, const Address& local,
                             const Address& remote, NATHelper* helper)
    : Connection(context, socket != _null ? socket->mIndex : 0,
                 socket != _null ? socket->mNetmask : (_dword) SocketRecord::_NETMASK_UNKNOWN, local, remote),
      mUDPSocket(socket), mNATHelper(helper), mSendQueue(mBufferManager), mReorderBuffer(mBufferManager),
      mMerger(mBufferManager), mRetransmitTimer(Clock::GetTickCount()), mNextSequence(sInitialSequence),
      mExpectedSequence(sInitialSequence), mAcknowledgeNow(_false), mAcknowledgePending(_false),
      mAcknowledgePendingSince(0)
{
    TESSIK_ASSERT( mUDPSocket != _null );
    Reset(Clock::GetTickCount());
}

UDPConnection::~UDPConnection()
{
    Reset(Clock::GetTickCount());
}

void UDPConnection::SetInitialSequence(_word sequence)
{
    sInitialSequence = sequence;
}

_bool UDPConnection::IsReliable(const Packet& packet, _bool ordered)
{
    switch (packet.mMagicCode)
    {
    // If acknowledgements were numbered, each would call for another in reply, without end.
    case Packet::_TYPE_NEW_ADDRESS:
    case Packet::_TYPE_CLOSE:
    case Packet::_TYPE_ACK_ONLY:
        return _false;
    case Packet::_TYPE_PING:
    case Packet::_TYPE_PONG:
        if (!ordered)
            return _false;
        break;
    }
    return (packet.mFlags & Packet::_FLAG_UNRELIABLE) == 0;
}

void UDPConnection::Reset(_dword now)
{
    mSendQueue.Reset();
    mReorderBuffer.Clear();
    mMerger.Abandon();
    // Queued and buffered packets carry numbers of the old count, so they go before the counters
    // start over.
    mNextSequence = sInitialSequence;
    mExpectedSequence = sInitialSequence;
    mAcknowledgeNow = _false;
    mAcknowledgePending = _false;
    mAcknowledgePendingSince = 0;
    mRetransmitTimer.Restart(now);
}

_bool UDPConnection::Connect()
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || mUDPSocket == _null)
        return _false;
    Restart(Clock::GetTickCount());
    mFlags |= _FLAG_INITIATOR;
    mPhase = INetworkSession::_PHASE_REQUESTED;
    SendConnectRequest();
    if (mNATHelper != _null)
        mNATHelper->RequestIntroduction(*mUDPSocket, mLocalSessionID, mRemoteAddress);
    return _true;
}

void UDPConnection::Close()
{
    if (mPhase == INetworkSession::_PHASE_CONNECTED)
    {
        // Data and close packet go out before the phase changes, because Send refuses every
        // operation once it is closed.
        FlushDeferred();
        ClosePacket packet;
        PacketBuilder::BuildClose(packet);
        SendControl(&packet, sizeof(packet));
    }
    mPhase = INetworkSession::_PHASE_CLOSED;
}

_bool UDPConnection::PostReceive()
{
    return PostReceiveOn(mUDPSocket, mBufferManager.GetMaxPacketSize());
}

_bool UDPConnection::ProcessPacket(Packet* packet)
{
    if (packet->mVersion != Packet::_PACKET_VERSION)
        return _false;
    switch (packet->mMagicCode)
    {
    case Packet::_TYPE_NEW_ADDRESS: return ProcessNewAddress();
    // ProcessOne has already applied its acknowledgement fields.
    case Packet::_TYPE_ACK_ONLY:    return _true;
    default:                        return Connection::ProcessPacket(packet);
    }
}

// The target answered an introduction: the path is open now, so the request
// starts over. A notice reaches nothing but a requesting connection.
_bool UDPConnection::ProcessNewAddress()
{
    if (mPhase != INetworkSession::_PHASE_REQUESTED)
        return _true;
    // The reset drops the queued first request, so its replacement takes the initial sequence
    // number again.
    Reset(Clock::GetTickCount());
    return SendConnectRequest();
}

_bool UDPConnection::Update(_dword now)
{
    if (!Connection::Update(now))
        return _false;
    if (mTransferMode != _NO_FLUSH_MODE)
        RunRetransmissions();
    CheckTimeout(now);
    // Any datagram stamped in the steps above has cleared both flags, so a separate
    // acknowledgement leaves only when nothing carried it. One pending since tick 1000 is due at
    // 1100.
    if (mTransferMode != _NO_FLUSH_MODE && IsAcknowledgementDue(now))
        SendAcknowledgement();
    return _true;
}

_bool UDPConnection::Flush()
{
    if (mTransferMode != _NO_FLUSH_MODE)
        return _true;
    RunRetransmissions();
    if (IsAcknowledgementDue(Clock::GetTickCount()))
        SendAcknowledgement();
    return _true;
}

void UDPConnection::RunRetransmissions()
{
    if (mSendQueue.IsFastRetransmit())
    {
        Transmit(1);
        // Left set, the flag would repeat the resend on the next run.
        mSendQueue.ClearFastRetransmit();
    }
    Transmit(_TRANSMIT_NEW);
}

// Nothing acknowledged for the whole time-out: the window falls to one
// packet and the queue goes out again from the front. A connection still
// requesting asks the helper once more, in case the first request was lost.
void UDPConnection::CheckTimeout(_dword now)
{
    if (!mRetransmitTimer.IsDue(now, GetLatency()))
        return;

    if (mSendQueue.Number() != 0)
    {
        if (mPhase == INetworkSession::_PHASE_REQUESTED && mNATHelper != _null)
            mNATHelper->RequestIntroduction(*mUDPSocket, mLocalSessionID, mRemoteAddress);
        // This must precede Transmit, which with _TRANSMIT_NEW takes only packets not yet on their
        // way and would pass over those already sent.
        mSendQueue.ReactToLoss(_true, mTransferMode);
        Transmit(_TRANSMIT_NEW);
    }
    // Restarts even with an empty queue, or the timer would stay due on every later call.
    mRetransmitTimer.Restart(now);
}

}

/*
 * Keeps the clocks and byte counters of a link and sends its packets. A payload enters through
 * SendNow or SendDeferred, gains a tick header in tickcount mode, is framed as a single packet, a
 * list or a big packet, and leaves through the compressor or as an operation handed to the
 * protocol's Send. Deferred payloads collect in mDeferred, and an immediate send flushes them
 * first, so payloads keep their order. Update must be called periodically, and its 0 tells the
 * caller to drop the connection.
 */
#include "Source/Network/Connections/Connection.h"
#include "Source/Network/Sockets/SocketIO.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/System/Clock.h"
#include "Source/Network/Packets/PacketBuilder.h"

namespace Tessik
{

// mHeld is declared before mBufferManager and so initialised before it, which is why it takes the
// manager from context; mDeferred, mIncomplete, mCompressor and mInflater are declared later and
// can use the member.
Connection::Connection(ConnectionContext& context, _dword socket, _dword netmask, const Address& local,
                       const Address& remote)
    : mSerial(0), mSocketIndex(socket), mSecretCode(0), mLocalSessionID(0), mLocalConnectionID(0),
      mRemoteSessionID(0), mRemoteConnectionID(0), mFlags(0), mTransferMode(_TRANSFER_MODE_DEFAULT),
      mPhase(INetworkSession::_PHASE_NEW), mCloseReason(INetworkSession::_CLOSE_NONE), mGroupID(0), mUserData(0),
      mTimer(_TIMER_STOPPED), mConnectedTimeout(_CONNECTED_TIMEOUT), mConnectingTimeout(_CONNECTING_TIMEOUT),
      mLocalAddress(local), mRemoteAddress(remote), mCurrentRemoteAddress(remote), mAlternateAddress(),
      mNextInGroup(_null), mTicks(), mHeld(context.GetBufferManager()), mCurrentReceiveBuffer(_null), mBufferManager(context.GetBufferManager()),
      mContext(context), mLastUpdate(0), mStartTime(0), mLastPing(0), mLastReceive(0), mLastCounterShift(0),
      mLatency(_LATENCY_UNKNOWN), mBytesSent(0), mBytesReceived(0), mSentHistory(), mReceivedHistory(),
      mNetmask(netmask), mDeferred(mBufferManager), mIncomplete(mBufferManager), mCompressor(mBufferManager),
      mInflater(mBufferManager)
{
    Restart(Clock::GetTickCount());
    // Restart leaves the counter clock alone, so its first value is set here.
    mLastCounterShift = mStartTime;
}

Connection::~Connection()
{
}

// Moving all four clocks together keeps the time before the call out of the timer, the ping
// interval and the idle time.
void Connection::Restart(_dword now)
{
    mLastUpdate = now;
    mStartTime = now;
    mLastPing = now;
    mLastReceive = now;
}

// The first reason stays: once ProcessClose has recorded a remote close, a later reason for the
// same rejected packet changes nothing.
void Connection::SetCloseReason(_dword reason)
{
    if (mCloseReason == INetworkSession::_CLOSE_NONE)
        mCloseReason = reason;
}

const _char* Connection::GetCloseReasonText(_dword reason)
{
    switch (reason)
    {
    case INetworkSession::_CLOSE_NONE:           return L"";
    case INetworkSession::_CLOSE_TIMEOUT:        return L"TIME OUT";
    case INetworkSession::_CLOSE_LOCAL:          return L"LOCAL CLOSE";
    case INetworkSession::_CLOSE_REMOTE:         return L"REMOTE CLOSE";
    case INetworkSession::_CLOSE_INVALID_PACKET: return L"INVALID PACKET";
    case INetworkSession::_CLOSE_SEND_ERROR:     return L"SEND ERROR";
    case INetworkSession::_CLOSE_RECEIVE_ERROR:  return L"RECV ERROR";
    default:                                     return L"UNKNOWN";
    }
}

// Timer, time-outs, pings and the per-second counters. A connection whose
// send failed is dropped here, so the session closes it with notification.
_bool Connection::Update(_dword now)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || mCloseReason == INetworkSession::_CLOSE_SEND_ERROR)
        return _false;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    const _dword elapsed = now - mLastUpdate;
    // The countdown stops at 0 because -1 means stopped: 50 left with 80 elapsed gives 0, not -30.
    if (mTimer != _TIMER_STOPPED)
        mTimer = elapsed >= (_dword) mTimer ? 0 : mTimer - (int) elapsed;
    mLastUpdate = now;
    const _dword idle = now - mLastReceive;
    const _bool connected = mPhase == INetworkSession::_PHASE_CONNECTED;
    // The comparison is strict: with a time-out of 60000, an idle time of 60000 keeps the link and
    // 60001 drops it.
    const _bool timedout = connected ? mConnectedTimeout != _TIMEOUT_NEVER && (_dword) mConnectedTimeout < idle
                                     : (_dword) mConnectingTimeout < idle;
    if (timedout)
    {
        SetCloseReason(INetworkSession::_CLOSE_TIMEOUT);
        return _false;
    }
    if (now - mLastPing > _PING_INTERVAL)
    {
        mLastPing = now;
        // Only the initiator pings, and its ping carries its latency estimate for the other side
        // to adopt. The early return leaves a due counter shift to a following Update.
        if (!connected || !IsInitiator())
            return _true;
        SendPing();
    }
    if (now - mLastCounterShift > _COUNTER_INTERVAL)
    {
        mLastCounterShift = now;
        // Going from the oldest slot down moves each value before it is overwritten. A late call
        // still shifts by one slot only.
        for (_dword i = _HISTORY_SECONDS - 1; i > 0; i--)
        {
            mSentHistory[i] = mSentHistory[i - 1];
            mReceivedHistory[i] = mReceivedHistory[i - 1];
        }
        mSentHistory[0] = 0;
        mReceivedHistory[0] = 0;
    }
    return _true;
}

// Nothing is held back at this level; payloads waiting in mDeferred need FlushDeferred instead.
_bool Connection::Flush()
{
    return _true;
}

void Connection::CountSent(_dword bytes)
{
    mBytesSent += bytes;
    mSentHistory[0] += bytes;
}

void Connection::CountReceived(_dword bytes)
{
    mBytesReceived += bytes;
    mReceivedHistory[0] += bytes;
}

// The divisor is the full ten seconds even for a younger connection: 102400 bytes sent in its
// first second read as 10 KB/s. The 64-bit sum cannot overflow from ten 32-bit counts.
float Connection::Speed(const _dword* history)
{
    _qword sum = 0;
    for (_dword i = 0; i < _HISTORY_SECONDS; i++)
        sum += history[i];
    return (float) ((double) sum / 1024.0 / _HISTORY_SECONDS);
}

_bool Connection::SendNow(const void* data, _dword length)
{
    if (mContext.IsTickcountMode())
        return SendWithTickHeader(data, length, _false);
    return SendPayloadNow(data, length);
}

_bool Connection::SendDeferred(const void* data, _dword length)
{
    if (mContext.IsTickcountMode())
        return SendWithTickHeader(data, length, _true);
    return SendPayloadDeferred(data, length);
}

_bool Connection::SendPayloadNow(const void* data, _dword length)
{
    // Payloads deferred earlier must leave first, or this one would overtake them.
    if (!FlushDeferred())
        return _false;
    // A packet of exactly the maximum size still goes out as a single one. The 0 divisions tell
    // the receiver that the content is one payload, not a list.
    if (sizeof(Packet) + length > mBufferManager.GetMaxPacketSize())
        return SendBigPacket(static_cast<const _byte*>(data), length, 0);
    const BufferManager::Piece piece = { data, length };
    return SendFrame(Packet::_FRAME_SINGLE, &piece, 1);
}

_bool Connection::SendPayloadDeferred(const void* data, _dword length)
{
    // A payload that would not fit even an empty list, with its packet header and division header,
    // is sent at once.
    if (length + sizeof(Packet) + sizeof(PacketDivision) > mBufferManager.GetMaxPacketSize())
        return SendPayloadNow(data, length);
    if (!mDeferred.HasRoom(length) && !FlushDeferred())
        return _false;
    TESSIK_ASSERT( mDeferred.GetIndex( ) + sizeof( PacketDivision ) + length <= mBufferManager.GetMaxPacketSize( ) );
    if (!mDeferred.Append(data, length))
        return _false;
    return !mDeferred.IsFull() || FlushDeferred();
}

// Without compression the defer buffer itself becomes the send's data.
_bool Connection::FlushDeferred()
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || mDeferred.IsEmpty())
        return _true;
    Packet header;
    // The index already counts the room kept for the packet header at the front of the buffer, so
    // it is the size of the whole packet.
    PacketBuilder::InitDataHeader(header, Packet::_FRAME_LIST, (_word) mDeferred.GetIndex());
    if (IsCompressed())
    {
        const BufferManager::Piece pieces[] = { { &header, sizeof(header) },
                                                { mDeferred.GetBuffer() + sizeof(Packet),
                                                  mDeferred.GetIndex() - (_dword) sizeof(Packet) } };
        const _bool sent = mCompressor.Compress(*this, pieces, 2);
        mDeferred.Reset();
        return sent;
    }
    // The address and length are read before Take gives the buffer away.
    const BufferManager::Piece piece = { mDeferred.GetBuffer(), mDeferred.GetIndex() };
    Memory::MemCpy(mDeferred.GetBuffer(), &header, sizeof(header));
    _byte* buffer = mDeferred.Take();
    NetworkOperation* operation = mBufferManager.AllocGatherOperation(&piece, 1, _false);
    // Take leaves the buffer to this function, so it is released whether or not the operation
    // could be allocated.
    mBufferManager.ReleaseBuffer(buffer);
    return operation != _null && Send(operation);
}

_bool Connection::TransmitPacket(const BufferManager::Piece* pieces, _dword number)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED)
        return _false;
    if (IsCompressed())
        return mCompressor.Compress(*this, pieces, number);
    // The pieces are copied, because they may point to a header on the caller's stack and to data
    // that the caller keeps.
    NetworkOperation* operation = mBufferManager.AllocGatherOperation(pieces, number, _true);
    return operation != _null && Send(operation);
}

// A data packet of one framing: the header, then up to three pieces.
_bool Connection::SendFrame(_byte frame, const BufferManager::Piece* pieces, _dword number)
{
    // Slot 0 is kept for the header. The size written there includes it: with the 24-byte header,
    // 100 bytes of payload make a size of 124.
    BufferManager::Piece all[BufferManager::_MAX_GATHER_PIECES];
    _dword size = sizeof(Packet);
    for (_dword i = 0; i < number && i + 1 < BufferManager::_MAX_GATHER_PIECES; i++)
    {
        all[i + 1] = pieces[i];
        size += pieces[i].mLength;
    }
    Packet header;
    PacketBuilder::InitDataHeader(header, frame, (_word) size);
    all[0].mData = &header;
    all[0].mLength = sizeof(header);
    return TransmitPacket(all, number + 1);
}

// The content goes out in parts: the first with the big header, the others
// with the next piece each, all through the packet sender. Content above the
// session's limit is refused here, as the receiving side would refuse it.
_bool Connection::SendBigPacket(const _byte* content, _dword length, _dword divisions)
{
    const _dword limit = mContext.GetMaxContentSize();
    if (length > limit)
    {
        Trace::PrintError(L"[NK] Big packet of %u bytes not sent (limit %u)\r\n", length, limit);
        return _false;
    }
    const BigPacketHeader big = { length, divisions };
    const _dword maximum = mBufferManager.GetMaxPacketSize();
    // The first part also carries the big header, so it holds less content than the others can.
    // With a maximum of 1000 and an overhead of, say, 40, content of 2000 bytes goes out as 960,
    // 976 and 64.
    const _dword first = length + BigPacketAssembler::_FIRST_PART_OVERHEAD < maximum
                             ? length
                             : maximum - BigPacketAssembler::_FIRST_PART_OVERHEAD;
    const BufferManager::Piece pieces[] = { { &big, sizeof(big) }, { content, first } };
    if (!SendFrame(Packet::_FRAME_BIG_FIRST, pieces, 2))
        return _false;
    // The later parts carry content without an offset, so they must reach the peer in order. The
    // loop does not run when the first part took everything.
    for (_dword sent = first; sent < length;)
    {
        const _dword part = length - sent < maximum - sizeof(Packet) ? length - sent : maximum - sizeof(Packet);
        const BufferManager::Piece next = { content + sent, part };
        if (!SendFrame(Packet::_FRAME_BIG_NEXT, &next, 1))
            return _false;
        sent += part;
    }
    return _true;
}

// Control packets pass by both the compressor and the defer buffer, so they can overtake payloads
// still waiting in mDeferred.
_bool Connection::SendControl(const void* packet, _dword size)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED)
        return _false;
    const BufferManager::Piece piece = { packet, size };
    NetworkOperation* operation = mBufferManager.AllocGatherOperation(&piece, 1, _true);
    return operation != _null && Send(operation);
}

_bool Connection::SendTimeouts()
{
    TimeoutsPacket packet;
    // A connected time-out of -1 travels as 0xFFFFFFFF, which ProcessTimeouts on the peer ignores
    // together with the transfer mode beside it.
    PacketBuilder::BuildTimeouts(packet, (_dword) mConnectedTimeout, mTransferMode);
    return SendControl(&packet, sizeof(packet));
}

NetworkOperation* Connection::NameOperation(NetworkOperation* operation)
{
    if (operation != _null)
    {
        operation->mSessionID = mLocalSessionID;
        operation->mConnectionID = mLocalConnectionID;
    }
    return operation;
}

_bool Connection::PostReceiveOn(SocketRecord* socket, _dword capacity)
{
    if (mPhase == INetworkSession::_PHASE_CLOSED || socket == _null)
        return _false;
    void* data = mBufferManager.AllocBuffer(capacity);
    NetworkOperation* operation = data != _null ? NameOperation(mBufferManager.AllocOperation(data, capacity)) : _null;
    if (operation == _null)
    {
        // The buffer is released directly only while no operation exists for it; after a failed
        // post the operation is released instead.
        if (data != _null)
            mBufferManager.ReleaseBuffer(data);
        return _false;
    }
    if (mContext.GetSocketIO().Receive(*socket, operation))
        return _true;
    mBufferManager.ReleaseOperation(operation);
    return _false;
}

}

/*
 * Holds unacknowledged packets in a ring and limits how many bytes may be on their way. Append
 * takes a reference, CountTransmitted and StampFirstSend record the departure, and
 * ProcessAcknowledgement releases packets from the front and grows the window. mSentIndex and
 * mBytesInFlight describe the current pass over the queue and return to zero on a time-out, while
 * an entry's mSent stays set, so the two can differ.
 */
#include "Source/Network/Connections/UDPSendQueue.h"

#include "Source/Network/Connections/SequenceNumber.h"

namespace Tessik
{

UDPSendQueue::UDPSendQueue(BufferManager& buffers)
    : mBufferManager(buffers), mQueue(_QUEUE_INITIAL, _QUEUE_GROW), mWindow(_SEGMENT), mThreshold(_MAX_WINDOW),
      mBytesInFlight(0), mSentIndex(0), mDuplicates(0), mLastAcknowledgement(0xFFFF), mFastRetransmit(_false)
{
}

UDPSendQueue::~UDPSendQueue()
{
    Reset();
}

void UDPSendQueue::Append(void* data, _dword now, _bool sent)
{
    mBufferManager.AddRefBuffer(data);
    const Entry entry = { data, now, sent };
    mQueue.Enqueue(entry);
}

UDPSendQueue::Entry& UDPSendQueue::EntryAt(_dword position)
{
    // The ring has one slot more than AllocatedSize. With AllocatedSize 128, front index 127 and
    // position 3, the slot is 130 % 129 = 1.
    return mQueue.At((mQueue.FrontIndex() + position) % (mQueue.AllocatedSize() + 1));
}

Packet* UDPSendQueue::At(_dword position)
{
    return position < mQueue.Number() ? static_cast<Packet*>(EntryAt(position).mData) : _null;
}

void UDPSendQueue::CountTransmitted(_dword size)
{
    mSentIndex++;
    mBytesInFlight += size;
}

_bool UDPSendQueue::IsSent(_dword position)
{
    return position < mQueue.Number() && EntryAt(position).mSent;
}

void UDPSendQueue::StampFirstSend(_dword position, _dword now)
{
    if (position >= mQueue.Number())
        return;
    Entry& entry = EntryAt(position);
    entry.mTime = now;
    entry.mSent = _true;
}

void UDPSendQueue::OpenForAcknowledgement()
{
    GrowWindow(_SEGMENT);
}

UDPSendQueue::AckResult UDPSendQueue::ProcessAcknowledgement(_word ack, _bool ackflag, _dword now, _dword mode)
{
    AckResult result = { 0, _false, 0 };
    if (mQueue.Number() == 0)
        return result;
    // Kept because the next lines may clear mDuplicates, while the recovery test below needs the
    // earlier count.
    const _dword previous = mDuplicates;
    if (ack != mLastAcknowledgement)
        mDuplicates = 0;
    else if (ackflag)
    {
        CountDuplicate(mode);
        return result;
    }
    mLastAcknowledgement = ack;
    const _dword claimed = SequenceNumber::Distance(ack, At(0)->mSequence);
    if (claimed == 0 || claimed > mQueue.Number())
        return result;
    const _dword released = CountTransmittedFront(claimed);
    if (released == 0)
        return result;
    if (previous >= _DUPLICATE_LIMIT && released < 2)
        mFastRetransmit = _true;
    else if (previous >= _DUPLICATE_LIMIT)
    {
        mDuplicates = 0;
        mFastRetransmit = _false;
    }
    for (_dword i = 0; i < released; i++)
        ReleaseFront(result, now);
    return result;
}

// The peer cannot hold a packet that never left: an acknowledgement is
// bounded by the transmitted packets at the front (transmission runs in
// queue order, so they are a prefix).
_dword UDPSendQueue::CountTransmittedFront(_dword limit)
{
    _dword count = 0;
    // Tests mSent and not mSentIndex, so a late acknowledgement still counts after a time-out has
    // set the index to zero.
    while (count < limit && IsSent(count))
        count++;
    return count;
}

// The third duplicate is taken as a loss; each one after it means another
// packet has left the network, so the window lets one more in.
void UDPSendQueue::CountDuplicate(_dword mode)
{
    mDuplicates++;
    if (mDuplicates == _DUPLICATE_LIMIT)
    {
        ReactToLoss(_false, mode);
        mFastRetransmit = _true;
    }
    else if (mDuplicates > _DUPLICATE_LIMIT)
        GrowWindow(_SEGMENT);
}

// The front packet is acknowledged: the first of a batch gives the latency
// sample, each one shrinks the bytes in flight and grows the window.
void UDPSendQueue::ReleaseFront(AckResult& result, _dword now)
{
    Entry& entry = EntryAt(0);
    if (result.mReleased == 0)
    {
        // The signed difference turns a now before mTime into a sample of 0; an age of 90 ms gives
        // 45.
        const int age = (int) (now - entry.mTime);
        result.mHasSample = _true;
        result.mSample = age > 0 ? (_dword) age / 2 : 0;
    }
    const _dword size = static_cast<Packet*>(entry.mData)->mPacketSize;
    // After a time-out the count restarts at zero while older packets can still be acknowledged,
    // so the subtraction stops at zero instead of wrapping.
    mBytesInFlight = mBytesInFlight > size ? mBytesInFlight - size : 0;
    // Up to the threshold each packet adds 1280 bytes. Above it, a window of 12800 gains 1280 *
    // 1280 / 12800 = 128 bytes per packet, so ten packets add about one segment.
    if (mThreshold >= mWindow || mDuplicates >= _DUPLICATE_LIMIT)
        GrowWindow(_SEGMENT);
    else
        GrowWindow(_SEGMENT * _SEGMENT / mWindow);
    mBufferManager.ReleaseBuffer(entry.mData);
    mQueue.Dequeue();
    if (mSentIndex > 0)
        mSentIndex--;
    result.mReleased++;
}

void UDPSendQueue::GrowWindow(_dword bytes)
{
    mWindow = mWindow + bytes > _MAX_WINDOW ? (_dword) _MAX_WINDOW : mWindow + bytes;
}

void UDPSendQueue::ReactToLoss(_bool timeout, _dword mode)
{
    const _bool shrinks = mode <= _MODE_SHRINKS;
    if (shrinks)
    {
        // Rounds half the window to the nearest whole segment: 10000 gives (5000 + 640) / 1280 =
        // 4, so 5120. A window of 1280 gives one segment, which the minimum raises to 2560.
        const _dword threshold = (mWindow / 2 + _SEGMENT / 2) / _SEGMENT * _SEGMENT;
        mThreshold = threshold < _MIN_THRESHOLD ? (_dword) _MIN_THRESHOLD
                     : threshold > _MAX_WINDOW  ? (_dword) _MAX_WINDOW
                                                : threshold;
    }
    if (timeout)
    {
        if (shrinks)
            mWindow = _SEGMENT;
        // With the index at zero, Transmit walks from the front again; the entries keep mSent, so
        // they count as resends.
        mBytesInFlight = 0;
        mSentIndex = 0;
    }
    else if (shrinks)
        mWindow = mThreshold + _RECOVERY_EXTRA > _MAX_WINDOW ? (_dword) _MAX_WINDOW : mThreshold + _RECOVERY_EXTRA;
}

void UDPSendQueue::Reset()
{
    while (mQueue.Number() != 0)
    {
        mBufferManager.ReleaseBuffer(EntryAt(0).mData);
        mQueue.Dequeue();
    }
    mWindow = _SEGMENT;
    mThreshold = _MAX_WINDOW;
    mBytesInFlight = 0;
    mSentIndex = 0;
    mDuplicates = 0;
    mLastAcknowledgement = 0xFFFF;
    mFastRetransmit = _false;
}

}

// Tessik::UDPSendQueue: the sending half of reliable UDP. It keeps the
// reliable packets that the peer has not acknowledged yet, in sequence order,
// each with the time it was queued and one reference on its pooled buffer; it
// remembers whether each has left at least once (a packet's header is never
// queue state); counts how many of them are on their way (the sent index and
// the bytes in flight) and runs the congestion window: slow start below the threshold,
// about one packet per round trip above it, a halved threshold on loss, fast
// retransmit on the third duplicate acknowledgement. Runs under the network
// lock.
#pragma once

#include "Common/Queue.h"
#include "Common/TessikTypes.h"
#include "Source/Network/Packets/Packet.h"
#include "Source/Network/Sockets/BufferManager.h"

namespace Tessik
{

class UDPSendQueue
{
public:
    enum
    {
        _SEGMENT = 1280,               // one packet's worth of window
        _MAX_WINDOW = 81920,           // 64 packets
        _MIN_THRESHOLD = 2 * _SEGMENT,
        _RECOVERY_EXTRA = 3 * _SEGMENT,
        _DUPLICATE_LIMIT = 3,
        _QUEUE_INITIAL = 128,
        _QUEUE_GROW = 64,
        // Transfer modes above this keep the window when packets are lost.
        _MODE_SHRINKS = 2,
    };

    // What one acknowledgement did.
    struct AckResult
    {
        _dword mReleased;      // packets the peer newly acknowledged
        _bool mHasSample;      // a latency sample was taken from the first of them
        _dword mSample;        // half the time since it was queued, in ms
    };

    explicit UDPSendQueue(BufferManager& buffers);
    // Releases every queued packet.
    ~UDPSendQueue();

    UDPSendQueue(const UDPSendQueue&) = delete;
    UDPSendQueue& operator=(const UDPSendQueue&) = delete;

    // Queues the packet at data (a pooled buffer's data, which gains a
    // reference) at now; sent tells whether it leaves now or waits for the
    // window.
    void Append(void* data, _dword now, _bool sent);
    _dword Number() const { return mQueue.Number(); }
    // The packet at position (0 = the front, the oldest unacknowledged).
    Packet* At(_dword position);

    // 1 when size more bytes fit the window.
    _bool HasRoom(_dword size) const { return mBytesInFlight + size <= mWindow; }
    // 1 when every queued packet is on its way.
    _bool AllTransmitted() const { return mSentIndex >= mQueue.Number(); }
    // One more packet of size bytes is on its way.
    void CountTransmitted(_dword size);
    // 1 when the packet at position has left at least once.
    _bool IsSent(_dword position);
    // The packet at position leaves for the first time now: it is marked sent
    // and its latency sample counts from here, not from the time it waited for
    // the window.
    void StampFirstSend(_dword position, _dword now);
    // Opens the window by one packet, so that a due acknowledgement can ride
    // on a data packet although the window is full.
    void OpenForAcknowledgement();

    // The acknowledgement field ack of a received packet, with its ack flag,
    // at now, in transfer mode mode: duplicates are counted (the third starts
    // a fast retransmit), newly acknowledged packets are released and grow the
    // window. Never releases more packets than were transmitted.
    AckResult ProcessAcknowledgement(_word ack, _bool ackflag, _dword now, _dword mode);
    // Loss: the threshold halves (modes up to 2); a time-out also shrinks the
    // window to one packet and marks everything for transmission again, three
    // duplicates set the window to the threshold plus three packets.
    void ReactToLoss(_bool timeout, _dword mode);

    _bool IsFastRetransmit() const { return mFastRetransmit; }
    void ClearFastRetransmit() { mFastRetransmit = _false; }

    // Back to the initial state; every queued packet released.
    void Reset();

    _dword GetWindow() const { return mWindow; }
    _dword GetThreshold() const { return mThreshold; }
    _dword GetBytesInFlight() const { return mBytesInFlight; }
    _dword GetSentIndex() const { return mSentIndex; }
    _dword GetDuplicates() const { return mDuplicates; }
    _word GetLastAcknowledgement() const { return mLastAcknowledgement; }

private:
    struct Entry
    {
        void* mData;
        _dword mTime;   // queued, or the first send when it waited
        _bool mSent;    // left at least once
    };

    Entry& EntryAt(_dword position);
    _dword CountTransmittedFront(_dword limit);
    void CountDuplicate(_dword mode);
    void ReleaseFront(AckResult& result, _dword now);
    void GrowWindow(_dword bytes);

    BufferManager& mBufferManager;
    Queue<Entry> mQueue;
    _dword mWindow;
    _dword mThreshold;
    _dword mBytesInFlight;
    _dword mSentIndex;
    _dword mDuplicates;
    _word mLastAcknowledgement;
    _bool mFastRetransmit;
};

}

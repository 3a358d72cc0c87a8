// Tessik::BTPeerRecord: what a BT session remembers of one other peer: its
// entry (public and private address, remote session id), whether it is
// being connected or connected, how often it failed or lacked a file, its
// open links, the addresses already handed to it, and its traffic per
// second. Kept in arrays sorted by public address (PeerAddressOrder).
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Network/BT/Messages/BTMessage.h"

namespace Tessik
{

struct BTPeerRecord
{
    enum
    {
        _STATE_IDLE = 0,
        _STATE_CONNECTING = 1,
        _STATE_CONNECTED = 2,
        _SAMPLES = 10,
    };

    PeerEntry mEntry;
    _dword mState;
    // Failed connects plus "has not" answers since the peer was last
    // connected.
    _dword mCounter;
    _dword mLastSeen;
    // Connection ids of the peer's open links, sorted.
    Array<_dword> mLinks;
    // Public addresses already handed to this peer, sorted.
    Array<Address> mSent;
    _dword mDownSamples[_SAMPLES];
    _dword mUpSamples[_SAMPLES];
    _dword mDownTotal;
    _dword mUpTotal;

    BTPeerRecord() : mEntry(), mState(_STATE_IDLE), mCounter(0), mLastSeen(0), mLinks(4, 4), mSent(4, 4),
                     mDownSamples(), mUpSamples(), mDownTotal(0), mUpTotal(0)
    {
    }
    explicit BTPeerRecord(const PeerEntry& entry) : BTPeerRecord() { mEntry = entry; }

    const Address& GetPublic() const { return mEntry.mPublic; }
    // Bytes per second: samples 0 and 1 and those after them up to the first
    // zero, averaged.
    _dword GetAverageDownRate() const { return AverageOf(mDownSamples); }
    _dword GetAverageUpRate() const { return AverageOf(mUpSamples); }
    // Both sample arrays move one place on; the current second starts at 0.
    void ShiftSamples()
    {
        for (_dword i = _SAMPLES - 1; i > 0; i--)
        {
            mDownSamples[i] = mDownSamples[i - 1];
            mUpSamples[i] = mUpSamples[i - 1];
        }
        mDownSamples[0] = 0;
        mUpSamples[0] = 0;
    }

private:
    static _dword AverageOf(const _dword* samples)
    {
        _dword sum = samples[0] + samples[1], count = 2;
        while (count < _SAMPLES && samples[count] != 0)
            sum += samples[count++];
        return sum / count;
    }
};

// Peer addresses ordered as the pair (type and port word, then IPv4 word),
// both unsigned.
class PeerAddressOrder
{
public:
    typedef const Address& Lookup;

    static int CompareAddresses(const Address& a, const Address& b)
    {
        const _dword ahigh = a.mType | ((_dword) a.mPort << 16), bhigh = b.mType | ((_dword) b.mPort << 16);
        if (ahigh != bhigh)
            return ahigh < bhigh ? -1 : 1;
        return a.mIP < b.mIP ? -1 : (a.mIP > b.mIP ? 1 : 0);
    }
    static Lookup KeyOf(const BTPeerRecord& record) { return record.mEntry.mPublic; }
    static int Compare(const BTPeerRecord& record, Lookup key) { return CompareAddresses(KeyOf(record), key); }
};

// The same order over bare addresses (the sent sets).
class SentAddressOrder
{
public:
    typedef const Address& Lookup;

    static Lookup KeyOf(const Address& address) { return address; }
    static int Compare(const Address& address, Lookup key) { return PeerAddressOrder::CompareAddresses(address, key); }
};

}

// Tessik::INetworkStatistics and Tessik::NetworkStatistics: a session's short
// history of packets, bytes and latency samples in buckets of a fixed interval
// (element 0 is the current bucket). The interface is read by other modules:
// slots in this order, no destructor slot (the session owns the object).
// Callers hold the network lock.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class INetworkStatistics
{
public:
    // Frees the history, takes the interval (ms) and bucket count, allocates
    // the five histories (none for a count of 0) and clears them.
    virtual void Initialize(_dword interval, _dword count) = 0;
    virtual _dword GetInterval() = 0;
    virtual _dword GetCount() = 0;
    // Clears every bucket.
    virtual void Reset() = 0;
    // The sum of the buckets that fit into seconds (whole intervals, at most
    // the bucket count); 0 without buckets.
    virtual _dword GetPacketsSent(_dword seconds) = 0;
    virtual _dword GetBytesSent(_dword seconds) = 0;
    virtual _dword GetPacketsReceived(_dword seconds) = 0;
    virtual _dword GetBytesReceived(_dword seconds) = 0;
    // Copies min(number, bucket count) buckets into destination, current first.
    virtual void CopyPacketsSent(_dword* destination, _dword number) = 0;
    virtual void CopyBytesSent(_dword* destination, _dword number) = 0;
    virtual void CopyPacketsReceived(_dword* destination, _dword number) = 0;
    virtual void CopyBytesReceived(_dword* destination, _dword number) = 0;
    virtual void CopyLatencies(_dword* destination, _dword number) = 0;
};

class NetworkStatistics : public INetworkStatistics
{
public:
    // No history until Initialize.
    NetworkStatistics();
    ~NetworkStatistics();

    NetworkStatistics(const NetworkStatistics&) = delete;
    NetworkStatistics& operator=(const NetworkStatistics&) = delete;

    void Initialize(_dword interval, _dword count) override;
    _dword GetInterval() override { return mInterval; }
    _dword GetCount() override { return mCount; }
    void Reset() override;
    _dword GetPacketsSent(_dword seconds) override { return Sum(_PACKETS_SENT, seconds); }
    _dword GetBytesSent(_dword seconds) override { return Sum(_BYTES_SENT, seconds); }
    _dword GetPacketsReceived(_dword seconds) override { return Sum(_PACKETS_RECEIVED, seconds); }
    _dword GetBytesReceived(_dword seconds) override { return Sum(_BYTES_RECEIVED, seconds); }
    void CopyPacketsSent(_dword* destination, _dword number) override { Copy(_PACKETS_SENT, destination, number); }
    void CopyBytesSent(_dword* destination, _dword number) override { Copy(_BYTES_SENT, destination, number); }
    void CopyPacketsReceived(_dword* destination, _dword number) override { Copy(_PACKETS_RECEIVED, destination, number); }
    void CopyBytesReceived(_dword* destination, _dword number) override { Copy(_BYTES_RECEIVED, destination, number); }
    void CopyLatencies(_dword* destination, _dword number) override { Copy(_LATENCIES, destination, number); }

    // Starts a new current bucket of the four counters when at least one
    // interval passed since the last shift (the oldest bucket is lost).
    void Advance(_dword now);
    // One packet of bytes sent / received, in the current bucket.
    void CountSent(_dword bytes);
    void CountReceived(_dword bytes);
    // A latency sample: the samples move by one and it becomes element 0.
    void AddLatency(_dword latency);

private:
    // The histories, in this order.
    enum
    {
        _PACKETS_SENT,
        _BYTES_SENT,
        _PACKETS_RECEIVED,
        _BYTES_RECEIVED,
        _LATENCIES,
        _HISTORY_NUMBER,
    };

    _dword Sum(_dword history, _dword seconds) const;
    void Copy(_dword history, _dword* destination, _dword number) const;
    void Shift(_dword history);
    void Free();

    _dword mInterval;
    _dword mCount;
    _dword* mHistories[_HISTORY_NUMBER];
    _dword mLastShift;
};

}

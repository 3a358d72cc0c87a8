// Tessik::ResourceIOCounter: the storage I/O totals since start: opens (and
// seeks), reads, bytes read, writes, bytes written; and the interval counts
// of the monitor panel (dispatched operations, opens, reads, writes since
// the panel's last refresh). Plain 32-bit increments with no lock: a count
// lost to a race is acceptable for statistics.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ResourceIOCounter
{
public:
    // The interval counts, in the order the monitor panel shows them.
    enum
    {
        _INTERVAL_DISPATCHES = 0,
        _INTERVAL_OPENS = 1,
        _INTERVAL_READS = 2,
        _INTERVAL_WRITES = 3,
        _INTERVAL_NUMBER = 4,
    };

    ResourceIOCounter() : mOpens(0), mReads(0), mReadBytes(0), mWrites(0), mWrittenBytes(0), mInterval() {}

    void CountDispatch() { mInterval[_INTERVAL_DISPATCHES]++; }
    void CountOpen()
    {
        mOpens++;
        mInterval[_INTERVAL_OPENS]++;
    }
    // Counts one read of bytes bytes; returns bytes.
    _dword CountRead(_dword bytes)
    {
        mReads++;
        mInterval[_INTERVAL_READS]++;
        mReadBytes += bytes;
        return bytes;
    }
    // Counts one write of bytes bytes; returns bytes.
    _dword CountWrite(_dword bytes)
    {
        mWrites++;
        mInterval[_INTERVAL_WRITES]++;
        mWrittenBytes += bytes;
        return bytes;
    }

    _dword GetOpenNumber() const { return mOpens; }
    _dword GetReadNumber() const { return mReads; }
    _dword GetReadSize() const { return mReadBytes; }
    _dword GetWriteNumber() const { return mWrites; }
    _dword GetWriteSize() const { return mWrittenBytes; }
    // Copies the interval counts into counts and zeroes them.
    void TakeInterval(_dword (&counts)[_INTERVAL_NUMBER])
    {
        for (_dword i = 0; i < _INTERVAL_NUMBER; i++)
        {
            counts[i] = mInterval[i];
            mInterval[i] = 0;
        }
    }

private:
    _dword mOpens;
    _dword mReads;
    _dword mReadBytes;
    _dword mWrites;
    _dword mWrittenBytes;
    _dword mInterval[_INTERVAL_NUMBER];
};

}

// Tessik::ResourceIOCounter: the storage I/O totals since start: opens (and
// seeks), reads, bytes read, writes, bytes written. Plain 32-bit increments
// with no lock: a count lost to a race is acceptable for statistics.
#pragma once

#include "Common/TessikTypes.h"

namespace Tessik
{

class ResourceIOCounter
{
public:
    ResourceIOCounter() : mOpens(0), mReads(0), mReadBytes(0), mWrites(0), mWrittenBytes(0) {}

    void CountOpen() { mOpens++; }
    // Counts one read of bytes bytes; returns bytes.
    _dword CountRead(_dword bytes)
    {
        mReads++;
        mReadBytes += bytes;
        return bytes;
    }
    // Counts one write of bytes bytes; returns bytes.
    _dword CountWrite(_dword bytes)
    {
        mWrites++;
        mWrittenBytes += bytes;
        return bytes;
    }

    _dword GetOpenNumber() const { return mOpens; }
    _dword GetReadNumber() const { return mReads; }
    _dword GetReadSize() const { return mReadBytes; }
    _dword GetWriteNumber() const { return mWrites; }
    _dword GetWriteSize() const { return mWrittenBytes; }

private:
    _dword mOpens;
    _dword mReads;
    _dword mReadBytes;
    _dword mWrites;
    _dword mWrittenBytes;
};

}

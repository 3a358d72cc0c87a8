// Tessik::BTChunk: one part of a download, from its offset to the next
// chunk's offset. The last chunk of a task is the end mark {size, done}.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

struct BTChunk
{
    enum
    {
        _NOT_REQUESTED = 0,
        _RECEIVED = 0xFFFFFFFF,
    };

    _dword mOffset;
    // _NOT_REQUESTED, _RECEIVED, or the millisecond time of the last request
    // or of the last data.
    _dword mRequestTime;
    // The connection ids asked for this chunk, sorted.
    Array<_dword> mRequesters;

    BTChunk() : mOffset(0), mRequestTime(_NOT_REQUESTED), mRequesters(4, 4) {}
    BTChunk(_dword offset, _dword requesttime) : mOffset(offset), mRequestTime(requesttime), mRequesters(4, 4) {}

    _bool IsReceived() const { return mRequestTime == _RECEIVED; }
    _bool IsRequested() const { return mRequestTime != _NOT_REQUESTED && mRequestTime != _RECEIVED; }
};

}

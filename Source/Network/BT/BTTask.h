// Tessik::BTTask: one file that a BT session checks against its tracker,
// downloads, or one game manifest it asks for. Ids are slots of the task
// manager's pool (1 to 65535). The chunk scheduling that fills a download
// grows on this record.
#pragma once

#include "Common/Array.h"
#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/TessikTypes.h"

namespace Tessik
{

// A part of a file: from mOffset to the next chunk's offset; mRequestTime 0
// not requested, -1 received.
struct BTChunk
{
    _dword mOffset;
    _dword mRequestTime;
};

struct BTTask
{
    enum
    {
        _TYPE_DOWNLOAD = 0,
        _TYPE_CHECK = 1,
        _TYPE_DONE = 2,
        _TYPE_MANIFEST = 3,
    };
    enum
    {
        _MODE_BACKGROUND = 1,
        _MODE_NORMAL = 2,
    };
    enum
    {
        _SIZE_UNKNOWN = 0xFFFFFFFF,
        _RECEIVED_DONE = 0xFFFFFFFF,
    };

    _dword mID;
    _dword mType;
    _dword mMode;
    _dword mRefCount;
    _dword mTrackerRequested;
    _dword mTrackerRequests;
    MD5Code mHash;
    String mProduct;
    String mFileName;
    String mRealName;
    String mSearchKey;
    String mFullKey;
    _dword mSize;
    float mProgress;
    _dword mLastTrackerTime;
    _dword mReceived;
    Array<BTChunk> mChunks;
    // Connection ids of the peer links known to hold the file.
    Array<_dword> mSharers;

    // A task of type and mode for product's file (both lower-cased) with its
    // keys built.
    BTTask(_dword type, _dword mode, StringPtr product, StringPtr file, _dword size, const MD5Code* hash);

    // 1 when every byte of a file of known size was received.
    _bool Finished() const { return mSize != _SIZE_UNKNOWN && mReceived >= mSize; }
    // 1 when connection is among the sharers.
    _bool HasSharer(_dword connection) const;
    // 1 when the hash is all zero.
    _bool HashUnknown() const;
    // The chunk list of a file not started: {0, 0} and the end {size, -1}.
    void ResetChunks();
    // Builds the search key and the full key from product, real name and hash.
    void BuildKeys();
};

}

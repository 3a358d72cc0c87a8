// Tessik::PackEntry: one live record of a pack archive as its directory keeps
// it. A plain record, so that moving entries moves bytes, not strings: its
// name lives in the directory's name pool or in a block of its own.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"

namespace Tessik
{

struct PackEntry
{
    // Lower-cased (unless it came from a dictionary), without the logic prefix.
    const _char* mName;
    // The name's own block (freed with the entry), or null for a pool name.
    void* mNameBlock;
    _dword mHadPrefix;
    // 2 x the length of the name as it was given + 38: its dictionary item.
    _dword mItemSize;
    _dword mRecordOffset;
    _dword mRecordLength;
    _dword mDataOffset;
    _dword mDataSize;
    MD5Code mChecksum;
};

}

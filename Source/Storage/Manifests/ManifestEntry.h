// Tessik::ManifestEntry: one file of a game version as its manifest lists it.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

struct ManifestEntry
{
    // The name callers use: lower-cased, "\" separators.
    String mLogicName;
    // Where the resource is stored: package, "\" and logic name, or the logic
    // name alone when there is no package.
    String mRealName;
    // Size in bytes as listed.
    _dword mSize;
    // 0, 1 or 2 as listed; kept and written back, with no meaning to storage.
    _dword mFlagCode;
    // MD5 of the lower-cased real name with its NUL and the unpacked bytes.
    MD5Code mChecksum;
    // MD5 of the bytes as stored, or zero when the manifest gives none.
    MD5Code mContentChecksum;
    // 1 when the file is marked "needed".
    _dword mNeeded;

    ManifestEntry() : mSize(0), mFlagCode(0), mNeeded(0) {}
};

}

// Tessik::ManifestSink: the bytes of a manifest file as they are built, in one
// growing block, so that the file is written with a single call. One owner;
// no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ManifestSink
{
public:
    ManifestSink();
    ~ManifestSink();

    ManifestSink(const ManifestSink&) = delete;
    ManifestSink& operator=(const ManifestSink&) = delete;

    // Appends n bytes; 0 when out of memory (the sink is then failed for good).
    _bool Bytes(const void* data, _dword n);
    // Appends a little-endian 32-bit value.
    _bool Dword(_dword value);
    // Appends text as UTF-16 with its terminating zero unit.
    _bool Text(StringPtr text);
    // Appends text converted to the system's ANSI code page, no terminator.
    _bool Ansi(StringPtr text);

    // 1 while every append succeeded.
    _bool IsGood() const { return mGood; }
    const _byte* GetData() const { return mData; }
    _dword GetSize() const { return mSize; }

private:
    _bool Reserve(_dword more);

    _byte* mData;
    _dword mSize;
    _dword mCapacity;
    _bool mGood;
};

}

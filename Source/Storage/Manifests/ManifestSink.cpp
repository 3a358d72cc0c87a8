/*
 * Collects output bytes in one heap block. The typed appends turn their value into bytes and end
 * in Bytes, which asks Reserve for room before it copies. A failure clears mGood for good, so a
 * caller may ignore single results and ask IsGood once at the end.
 */
#include "Source/Storage/Manifests/ManifestSink.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

namespace
{

const _dword _FIRST_CAPACITY = 4096;

}

ManifestSink::ManifestSink() : mData(_null), mSize(0), mCapacity(0), mGood(_true)
{
}

ManifestSink::~ManifestSink()
{
    Memory::Free(mData);
}

_bool ManifestSink::Reserve(_dword more)
{
    // A 32-bit total that wraps comes out smaller than mSize; it fails the sink just as running
    // out of memory does.
    if (!mGood || mSize + more < mSize)
        return mGood = _false;
    if (mSize + more <= mCapacity)
        return _true;
    _dword capacity = mCapacity > 0 ? mCapacity : _FIRST_CAPACITY;
    // With 4000 bytes used and 5000 more wanted, 4096 doubles to 8192 and then 16384. Doubling
    // stops where it would wrap to 0; the exact size is taken then.
    while (capacity < mSize + more && capacity * 2 > capacity)
        capacity *= 2;
    if (capacity < mSize + more)
        capacity = mSize + more;
    _byte* block = static_cast<_byte*>(Memory::Allocate(capacity));
    if (block == _null)
        return mGood = _false;
    if (mSize > 0)
        Memory::MemCpy(block, mData, mSize);
    Memory::Free(mData);
    mData = block;
    mCapacity = capacity;
    return _true;
}

_bool ManifestSink::Bytes(const void* data, _dword n)
{
    if (n == 0)
        return mGood;
    if (!Reserve(n))
        return _false;
    Memory::MemCpy(mData + mSize, data, n);
    mSize += n;
    return _true;
}

_bool ManifestSink::Dword(_dword value)
{
    const _byte bytes[4] = { (_byte) value, (_byte) (value >> 8), (_byte) (value >> 16), (_byte) (value >> 24) };
    return Bytes(bytes, 4);
}

_bool ManifestSink::Text(StringPtr text)
{
    return Bytes((const _char*) text, text.SizeOfBytes());
}

_bool ManifestSink::Ansi(StringPtr text)
{
    char* ansi = StringFormatter::UnicodeToAnsi(text, _null, 0);
    if (ansi == _null)
        return mGood = _false;
    _dword length = 0;
    while (ansi[length] != 0)
        length++;
    const _bool appended = Bytes(ansi, length);
    Memory::Free(ansi);
    return appended;
}

}

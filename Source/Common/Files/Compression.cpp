// The compressed container in memory.
#include "Source/Common/Files/Compression.h"

#include "Common/TraceLine.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Memory/Memory.h"

#include <string.h>
#include <zlib.h>

namespace Tessik
{

// Exactly 16 characters without a terminating zero, so it is compared and copied by size, never as
// a string.
const _byte Compression::_SIGNATURE[Compression::_SIGNATURE_SIZE] = {
    'T', 'e', 's', 's', 'i', 'k', 'P', 'a', 'c', 'k', 'e', 'd', 'D', 'a', 't', 'a',
};

namespace
{

_dword StoredSize(const _byte* container)
{
    _dword size;
    // memcpy avoids an unaligned read; IsCompressed must have confirmed the 20 header bytes
    // before.
    memcpy(&size, container + Compression::_SIGNATURE_SIZE, sizeof(size));
    return size;
}

// The room ratio x size for the packed data, truncated toward zero; 0 when it
// does not fit a block with the header.
_bool PackedRoom(float ratio, _dword size, _dword& room)
{
    // With ratio 0.5 and 1001 bytes the product 500.5 becomes a room of 500.
    const float product = ratio * (float) size;
    // The negated comparison also rejects NaN. As a float the upper bound rounds to 4294967296;
    // the largest float below it, 4294967040, still lets the 20 header bytes be added without
    // wrapping.
    if (!(product >= 0.0f) || product >= (float) (0xFFFFFFFFu - Compression::_HEADER_SIZE))
        return _false;
    room = (_dword) product;
    return _true;
}

}

_bool Compression::IsCompressed(const void* data, _dword size)
{
    return data != _null && size >= _HEADER_SIZE && memcmp(data, _SIGNATURE, _SIGNATURE_SIZE) == 0;
}

_bool Compression::Compress(ByteBuffer& buffer, float ratio)
{
    if (IsCompressed(buffer.GetData(), buffer.GetSize()))
        return _true;
    _dword room;
    if (!PackedRoom(ratio, buffer.GetSize(), room))
        return _false;
    _byte* block = (_byte*) Memory::Allocate(room + _HEADER_SIZE);
    if (block == _null)
        return _false;

    // Goes in as the capacity behind the header and comes back as the stream's length; compress2
    // fails rather than exceed it, which enforces the ratio.
    uLongf packed = room;
    if (compress2(block + _HEADER_SIZE, &packed, buffer.GetData(), buffer.GetSize(), Z_DEFAULT_COMPRESSION) != Z_OK)
    {
        Memory::Free(block);
        return _false;
    }
    const _dword unpacked = buffer.GetSize();
    memcpy(block, _SIGNATURE, _SIGNATURE_SIZE);
    memcpy(block + _SIGNATURE_SIZE, &unpacked, sizeof(unpacked));
    buffer.Adopt(block, (_dword) packed + _HEADER_SIZE);
    return _true;
}

_bool Compression::Decompress(ByteBuffer& buffer, _dword maximum)
{
    if (!IsCompressed(buffer.GetData(), buffer.GetSize()))
        return _true;
    const _dword stored = StoredSize(buffer.GetData());
    // The claimed size comes from the data itself, so it is bounded before it decides an
    // allocation.
    if (stored > maximum)
    {
        TracePrintError(L"[Compression] Container claims %u bytes, more than the limit of %u\r\n", stored, maximum);
        return _false;
    }
    // An empty container still unpacks into one spare byte, so that a stream
    // holding more than it claims is caught.
    _byte* block = (_byte*) Memory::Allocate(stored > 0 ? stored : 1);
    if (block == _null)
        return _false;

    uLongf produced = stored > 0 ? stored : 1;
    const int result = uncompress(block, &produced, buffer.GetData() + _HEADER_SIZE, buffer.GetSize() - _HEADER_SIZE);
    // Z_OK alone is not enough: a header claiming 100 bytes over a stream of 60 unpacks with Z_OK
    // and produced at 60, and is refused here.
    if (result != Z_OK || produced != stored)
    {
        TracePrintError(L"[Compression] Broken container: zlib result %d, %u of %u bytes\r\n", result,
                          (_dword) produced, stored);
        Memory::Free(block);
        return _false;
    }
    // An empty result leaves the buffer without a block, so the spare byte is freed instead of
    // adopted.
    if (stored == 0)
    {
        Memory::Free(block);
        buffer.Clear();
    }
    else
        buffer.Adopt(block, stored);
    return _true;
}

}

/*
 * Batches payloads as size-prefixed divisions in one pooled buffer and checks such a list on
 * arrival. mDeferIndex is the next write position and starts at 24, leaving the header's place
 * free. HasRoom has to be asked before Append, which does no bounds check itself.
 */
#include "Source/Network/Packets/PacketList.h"

#include "Source/Common/Memory/Memory.h"

namespace Tessik
{

PacketList::PacketList(BufferManager& buffers)
    : mBufferManager(buffers), mDeferBuffer(_null), mDeferIndex(_EMPTY_INDEX), mDeferredNumber(0)
{
}

PacketList::~PacketList()
{
    if (mDeferBuffer != _null)
        mBufferManager.ReleaseBuffer(mDeferBuffer);
}

_bool PacketList::HasRoom(_dword length) const
{
    return length + _DIVISION_BYTES <= BufferManager::_MAX_PACKET_SIZE - mDeferIndex;
}

_bool PacketList::Append(const void* data, _dword length)
{
    if (mDeferBuffer == _null)
    {
        mDeferBuffer = static_cast<_byte*>(mBufferManager.AllocBuffer(BufferManager::_MAX_PACKET_SIZE));
        if (mDeferBuffer == _null)
            return _false;
    }
    PacketDivision division = { length + _DIVISION_BYTES };
    Memory::MemCpy(mDeferBuffer + mDeferIndex, &division, _DIVISION_BYTES);
    Memory::MemCpy(mDeferBuffer + mDeferIndex + _DIVISION_BYTES, data, length);
    // A 10-byte payload makes a 14-byte division, so the first one moves the index from 24 to 38.
    mDeferIndex += division.mPacketSize;
    mDeferredNumber++;
    return _true;
}

_byte* PacketList::Take()
{
    _byte* buffer = mDeferBuffer;
    // Ownership passes to the caller; with the pointer cleared, the destructor will not release
    // the buffer too.
    mDeferBuffer = _null;
    Reset();
    return buffer;
}

void PacketList::Reset()
{
    mDeferIndex = _EMPTY_INDEX;
    mDeferredNumber = 0;
}

_bool PacketList::IsWellFormed(const _byte* body, _dword length)
{
    while (length > 3)
    {
        const _dword size = reinterpret_cast<const PacketDivision*>(body)->mPacketSize;
        // A size of 0 would keep this loop, and the one in Walk, from ever advancing.
        if (size < _DIVISION_BYTES || size > length)
            return _false;
        body += size;
        length -= size;
    }
    return length == 0;
}

}

/*
 * Keeps one block of bytes with a cursor and a flag saying whether the block is freed with the
 * buffer. Operations that replace the data pass through Clear, which releases the old block only
 * if it is owned and makes the buffer owning again. The two readers advance the cursor only on
 * success, so after a failed read the same bytes can be read another way.
 */
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/File.h"
#include "Source/Common/Memory/Memory.h"

#include <windows.h>

namespace Tessik
{

ByteBuffer::ByteBuffer() : mOwned(1), mSize(0), mData(_null), mCursor(_null)
{
}

// Delegating sets the fields first, because Copy reaches Clear, which reads mOwned and mData.
ByteBuffer::ByteBuffer(const ByteBuffer& other) : ByteBuffer()
{
    Copy(other);
}

ByteBuffer::~ByteBuffer()
{
    Clear();
}

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other)
{
    if (this != &other)
        Copy(other);
    return *this;
}

_bool ByteBuffer::Allocate(_dword n)
{
    Clear();
    if (n > 0)
    {
        mData = static_cast<_byte*>(Memory::Allocate(n));
        if (mData == _null)
            return _false;
        mSize = n;
    }
    mCursor = mData;
    return _true;
}

_bool ByteBuffer::LoadFile(StringPtr name)
{
    Clear();
    File file;
    _dword size = 0;
    if (!file.Open(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING) || !file.GetSize(size) ||
        !Allocate(size))
        return _false;
    if (!file.Read(mData, size))
    {
        Clear();
        return _false;
    }
    return _true;
}

_bool ByteBuffer::Copy(const ByteBuffer& other)
{
    if (this == &other)
        return _true;
    if (!Allocate(other.mSize))
        return _false;
    Memory::MemCpy(mData, other.mData, mSize);
    return _true;
}

_bool ByteBuffer::Append(const void* data, _dword n)
{
    // A sum beyond 32 bits wraps to less than mSize, which is how sizes that cannot be represented
    // are caught.
    if (n == 0 || mSize + n < mSize)
        return _false;
    _byte* block = static_cast<_byte*>(Memory::Allocate(mSize + n));
    if (block == _null)
        return _false;
    Memory::MemCpy(block, mData, mSize);
    Memory::MemCpy(block + mSize, data, n);
    // The old block is released only after both copies, so data may point into this buffer.
    Adopt(block, mSize + n);
    return _true;
}

void ByteBuffer::Adopt(void* data, _dword size)
{
    Clear();
    mData = static_cast<_byte*>(data);
    mSize = data != _null ? size : 0;
    mCursor = mData;
}

void ByteBuffer::Refer(const void* data, _dword size)
{
    Adopt(const_cast<void*>(data), size);
    // Must follow Adopt, whose Clear sets mOwned back to 1.
    mOwned = 0;
}

void ByteBuffer::Clear()
{
    if (mOwned)
        Memory::Free(mData);
    mOwned = 1;
    mSize = 0;
    mData = _null;
    mCursor = _null;
}

_bool ByteBuffer::ReadDword(_dword& value)
{
    if (GetRemaining() < sizeof(_dword))
        return _false;
    // The bytes 78 56 34 12 give 0x12345678, whatever the cursor's alignment.
    value = (_dword) mCursor[0] | ((_dword) mCursor[1] << 8) | ((_dword) mCursor[2] << 16) | ((_dword) mCursor[3] << 24);
    mCursor += sizeof(_dword);
    return _true;
}

_bool ByteBuffer::ReadString(String& text)
{
    // Rounds down, so a single odd byte at the end is never read as half a character.
    const _dword units = GetRemaining() / sizeof(_char);
    const _char* characters = reinterpret_cast<const _char*>(mCursor);
    for (_dword index = 0; index < units; index++)
    {
        if (characters[index] == 0)
        {
            text.Copy(characters, index);
            mCursor += (index + 1) * sizeof(_char);
            return _true;
        }
    }
    return _false;
}

}

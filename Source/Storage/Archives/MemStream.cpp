/*
 * Serves a resource from a block of bytes in memory. Positioned reads and writes pass the same
 * bounds test and copy from or to the block, so a write cannot make it grow. The stream either
 * holds a reference on the block from constructor to destructor or relies on the lender to keep
 * the bytes alive.
 */
#include "Source/Storage/Archives/MemStream.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IDataArchive.h"

namespace Tessik
{

MemStream::MemStream(AsyncIOManager* async, const MD5Code* checksum, StringPtr name, void* data, _dword size,
                     _bool owns)
    : DataStream(name), mAsync(async), mChecksum(checksum != _null ? *checksum : MD5Code()), mData((_byte*) data),
      mSize(size), mOwns(owns && data != _null)
{
    if (mOwns)
        Memory::AddRefBuffer(mData);
}

MemStream::~MemStream()
{
    if (mOwns)
        Memory::ReleaseBuffer(mData);
}

_dword MemStream::GetType()
{
    return IDataArchive::_TYPE_MEM;
}

void MemStream::GetChecksum(MD5Code* checksum)
{
    *checksum = mChecksum;
}

void* MemStream::GetBuffer()
{
    return mData;
}

_dword MemStream::GetSize()
{
    return mSize;
}

_bool MemStream::ReadAt(void* buffer, _dword n, _dword offset)
{
    if (!Fits(n, offset))
        return _false;
    if (n > 0)
        Memory::MemCpy(buffer, mData + offset, n);
    return _true;
}

_bool MemStream::WriteAt(const void* buffer, _dword n, _dword offset)
{
    if (!Fits(n, offset))
        return _false;
    if (n > 0)
        Memory::MemCpy(mData + offset, buffer, n);
    return _true;
}

_bool MemStream::ReadAll(ByteBuffer& buffer, _bool decompress)
{
    if (decompress == 0)
    {
        buffer.Refer(mData, mSize);
        return _true;
    }
    // The copy is unpacked in the caller's buffer, so the stream's own bytes stay as they are.
    buffer.Allocate(mSize);
    if (mSize > 0 && !ReadAt(buffer.GetData(), mSize, 0))
        return _false;
    return Compression::Decompress(buffer);
}

_bool MemStream::CheckChecksum(const MD5Code* checksum, _bool withName, volatile _dword* flag)
{
    if (flag == _null || mAsync == _null)
        return DataStream::CheckChecksum(checksum, withName, flag);
    mAsync->AsyncCheckResource(checksum, this, flag, withName);
    return _true;
}

_bool MemStream::Fits(_dword n, _dword offset) const
{
    // The sum is formed in 64 bits: offset 0xFFFFFFF0 with n 0x20 gives 0x100000010 and is
    // refused, where 32 bits would wrap to 0x10 and could pass. Without data even n 0 is refused.
    return mData != _null && (_qword) offset + n <= mSize;
}

}

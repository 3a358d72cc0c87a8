/*
 * Gives read access to a resource at its place inside a mapped module. Open finds, sizes, loads
 * and locks the resource and builds a stream only when each step gave something, so the other
 * methods can count on non-null data and a size above 0. The module must stay loaded as long as
 * the stream is used.
 */
#include "Source/Storage/Archives/PEResStream.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Files/IOCounter.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/Faces/IDataArchive.h"

#include <windows.h>

namespace Tessik
{

PEResStream* PEResStream::Open(void* module, StringPtr resourceName, StringPtr streamName)
{
    HMODULE handle = (HMODULE) module;
    HRSRC info = ::FindResourceW(handle, resourceName, L"TESSIKRES");
    if (info == _null)
        return _null;
    const DWORD size = ::SizeofResource(handle, info);
    HGLOBAL resource = size > 0 ? ::LoadResource(handle, info) : _null;
    const void* data = resource != _null ? ::LockResource(resource) : _null;
    if (data == _null)
        return _null;
    return new PEResStream(streamName, resource, data, size);
}

PEResStream::PEResStream(StringPtr name, void* resource, const void* data, _dword size)
    : DataStream(name), mResource(resource), mData((const _byte*) data), mSize(size)
{
}

PEResStream::~PEResStream()
{
    ::FreeResource((HGLOBAL) mResource);
}

_dword PEResStream::GetType()
{
    return IDataArchive::_TYPE_PERES;
}

void PEResStream::GetChecksum(MD5Code* checksum)
{
    *checksum = MD5Code();
}

void* PEResStream::GetBuffer()
{
    // The cast only fits the interface; callers must not write through this pointer.
    return (void*) mData;
}

_dword PEResStream::GetSize()
{
    return mSize;
}

_bool PEResStream::ReadAt(void* buffer, _dword n, _dword offset)
{
    // Added in 64 bits, so a large offset cannot wrap round and pass the test.
    if ((_qword) offset + n > mSize)
        return _false;
    if (n > 0)
        Memory::MemCpy(buffer, mData + offset, n);
    return _true;
}

_bool PEResStream::WriteAt(const void*, _dword, _dword)
{
    return _false;
}

_bool PEResStream::ReadAll(ByteBuffer& buffer, _bool decompress)
{
    buffer.Allocate(mSize);
    Memory::MemCpy(buffer.GetData(), mData, mSize);
    IOCounter::CountRead(mSize);
    // Unpacking works on the copy, so the module's bytes stay as they are.
    return decompress != 1 || Compression::Decompress(buffer);
}

_bool PEResStream::WriteAll(ByteBuffer&, _bool)
{
    return _false;
}

}

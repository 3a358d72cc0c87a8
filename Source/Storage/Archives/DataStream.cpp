/*
 * Builds sequential and whole-resource access on the ReadAt, WriteAt and GetSize of the stream
 * kinds. Read and Write work at mPosition and move it only on success, while the whole-resource
 * calls use offset 0 and leave it alone. Packing and unpacking happen in the caller's buffer,
 * before a write or after a read.
 */
#include "Source/Storage/Archives/DataStream.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Files/Compression.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Storage/AsyncIO/AsyncIOManager.h"
#include "Source/Storage/Faces/IResourceManager.h"
#include "Source/Storage/Names/ArchiveNames.h"

namespace Tessik
{

DataStream::DataStream(StringPtr name) : mName(ArchiveNames::Lowercase(name)), mPosition(0)
{
}

DataStream::~DataStream()
{
}

void DataStream::Destroy(_dword flags)
{
    if ((flags & 1) != 0)
        delete this;
    else
        this->~DataStream();
}

const _char* DataStream::GetName()
{
    return mName;
}

_dword DataStream::GetPosition()
{
    return mPosition;
}

_bool DataStream::Read(void* buffer, _dword n)
{
    if (!ReadAt(buffer, n, mPosition))
        return _false;
    mPosition += n;
    return _true;
}

_bool DataStream::Write(const void* buffer, _dword n)
{
    if (!WriteAt(buffer, n, mPosition))
        return _false;
    mPosition += n;
    return _true;
}

_bool DataStream::Seek(_dword position)
{
    // The position is not compared with the size; a later ReadAt or WriteAt has to deal with one
    // past the end.
    mPosition = position;
    return _true;
}

_bool DataStream::IsCompressed()
{
    _byte head[Compression::_SIGNATURE_SIZE];
    // The size is tested first, so a resource too short for the header is not read.
    if (GetSize() < Compression::_HEADER_SIZE || !ReadAt(head, sizeof(head), 0))
        return _false;
    // Only the signature is read; the size word is known to be there.
    return Memory::MemCmp(head, Compression::_SIGNATURE, sizeof(head));
}

_bool DataStream::ReadAll(ByteBuffer& buffer, _bool decompress)
{
    const _dword size = GetSize();
    buffer.Allocate(size);
    if (!ReadAt(buffer.GetData(), size, 0))
        return _false;
    // A failed unpacking makes the call fail although the read succeeded.
    return decompress != 1 || Compression::Decompress(buffer);
}

_bool DataStream::CheckChecksum(const MD5Code* checksum, _bool withName, volatile _dword* flag)
{
    return AsyncIOManager::CheckResource(flag, this, checksum, withName) == IResourceManager::_ASYNC_DONE_TRUE;
}

_bool DataStream::PackForWrite(ByteBuffer& buffer, _bool compress)
{
    return compress != 1 || Compression::Compress(buffer, 1.0f);
}

_bool DataStream::WriteAll(ByteBuffer& buffer, _bool compress)
{
    // Packing comes first because the packed size is what must match: a stream of 100 bytes
    // refuses a buffer packed to 99. The buffer stays packed even when the call then fails.
    if (!PackForWrite(buffer, compress) || buffer.GetSize() != GetSize())
        return _false;
    return WriteAt(buffer.GetData(), buffer.GetSize(), 0);
}

}

/*
 * Serves one archive record by turning record offsets into positions in the shared file.
 */
#include "Source/Storage/Pack/PackStream.h"

#include "Source/Common/Files/File.h"
#include "Source/Storage/Faces/IDataArchive.h"

namespace Tessik
{

PackStream::PackStream(CriticalSection& storageLock, File* file, StringPtr name, const MD5Code& checksum,
                       _dword size, _dword dataOffset)
    : DataStream(name), mStorageLock(storageLock), mFile(file), mChecksum(checksum), mSize(size),
      mDataOffset(dataOffset)
{
}

_dword PackStream::GetType()
{
    return IDataArchive::_TYPE_PACK;
}

void PackStream::GetChecksum(MD5Code* checksum)
{
    *checksum = mChecksum;
}

void* PackStream::GetBuffer()
{
    return _null;
}

_dword PackStream::GetSize()
{
    return mSize;
}

_bool PackStream::ReadAt(void* buffer, _dword n, _dword offset)
{
    // The sum is taken in 64 bits: offset 0xFFFFFFFF with n 2 would wrap to 1 in 32 bits and pass.
    if ((_qword) offset + n > mSize)
        return _false;
    // Held across both calls, because the seek sets a file position that another stream on this
    // handle could move before the read.
    ScopedLock lock(mStorageLock);
    return mFile->Seek(mDataOffset + offset) && mFile->Read(buffer, n);
}

_bool PackStream::WriteAt(const void* buffer, _dword n, _dword offset)
{
    if ((_qword) offset + n > mSize)
        return _false;
    ScopedLock lock(mStorageLock);
    return mFile->Seek(mDataOffset + offset) && mFile->Write(buffer, n);
}

}

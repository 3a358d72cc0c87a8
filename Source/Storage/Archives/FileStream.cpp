/*
 * Reads and writes a loose file through one handle, whose file position is shared by all calls.
 * Each positioned transfer is therefore a seek and a transfer within one hold of the storage lock.
 * WriteAll packs, writes through WriteAt, then cuts the file.
 */
#include "Source/Storage/Archives/FileStream.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Faces/IDataArchive.h"

#include <windows.h>

namespace Tessik
{

FileStream::FileStream(CriticalSection& storageLock, StringPtr name) : DataStream(name), mStorageLock(storageLock)
{
}

_bool FileStream::Open(StringPtr path)
{
    // Opening for writing makes the attributes normal first.
    if (mFile.Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING))
        return _true;
    // A stream opened this way can read, but its writes fail.
    return mFile.Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

_dword FileStream::GetType()
{
    return IDataArchive::_TYPE_FILE;
}

void FileStream::GetChecksum(MD5Code* checksum)
{
    *checksum = MD5Code();
}

void* FileStream::GetBuffer()
{
    return _null;
}

_dword FileStream::GetSize()
{
    _dword size = 0;
    return mFile.GetSize(size) ? size : 0;
}

_bool FileStream::ReadAt(void* buffer, _dword n, _dword offset)
{
    ScopedLock lock(mStorageLock);
    return mFile.Seek(offset) && mFile.Read(buffer, n);
}

_bool FileStream::WriteAt(const void* buffer, _dword n, _dword offset)
{
    ScopedLock lock(mStorageLock);
    return mFile.Seek(offset) && mFile.Write(buffer, n);
}

_bool FileStream::WriteAll(ByteBuffer& buffer, _bool compress)
{
    if (!PackForWrite(buffer, compress))
        return _false;
    // WriteAt enters the same lock again, so the lock must allow nested entry by one thread. 40
    // bytes written over a 100-byte file end it at 40; when the write fails, SetSize is not
    // called.
    ScopedLock lock(mStorageLock);
    return WriteAt(buffer.GetData(), buffer.GetSize(), 0) && mFile.SetSize(buffer.GetSize());
}

}

// Tessik::PackStream: one record of a pack archive as a stream over the window
// [data offset, data offset + S) of the archive's file. Positioned reads and
// writes run under the storage lock. Writing changes the bytes in place and
// never the stored checksum. The stream uses the archive's file handle: destroy
// it before the archive.
#pragma once

#include "Source/Common/Hashing/MD5.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataStream.h"

namespace Tessik
{

class File;

class PackStream : public DataStream
{
public:
    PackStream(CriticalSection& storageLock, File* file, StringPtr name, const MD5Code& checksum, _dword size,
               _dword dataOffset);

    _dword GetType() override;
    // The record's checksum.
    void GetChecksum(MD5Code* checksum) override;
    // Null: the data stays in the file.
    void* GetBuffer() override;
    _dword GetSize() override;
    // Needs offset + n <= S; a short read fails.
    _bool ReadAt(void* buffer, _dword n, _dword offset) override;
    _bool WriteAt(const void* buffer, _dword n, _dword offset) override;

private:
    CriticalSection& mStorageLock;
    File* mFile;
    MD5Code mChecksum;
    _dword mSize;
    _dword mDataOffset;
};

}

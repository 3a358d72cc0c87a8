// Tessik::FileStream: a resource of a folder archive, read and written in
// place through its own file handle. Positioned reads and writes run under
// the storage lock; the stream has no bound of its own and fails when the file
// gives fewer bytes than asked.
#pragma once

#include "Source/Common/Files/File.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Storage/Archives/DataStream.h"

namespace Tessik
{

class FileStream : public DataStream
{
public:
    // A stream named name (kept lower-cased) under the storage lock.
    FileStream(CriticalSection& storageLock, StringPtr name);

    // Makes the file's attributes normal and opens it for reading and writing
    // (read sharing), or else for reading only (read and write sharing); the
    // file must exist. 1 when one of the two worked.
    _bool Open(StringPtr path);

    _dword GetType() override;
    // All zero: a loose file carries no stored checksum.
    void GetChecksum(MD5Code* checksum) override;
    void* GetBuffer() override;
    // The file size from the handle (0 when it cannot be read).
    _dword GetSize() override;
    _bool ReadAt(void* buffer, _dword n, _dword offset) override;
    _bool WriteAt(const void* buffer, _dword n, _dword offset) override;
    // Writes buffer (packed first when compress is 1) at offset 0 and ends the
    // file behind it, so that no tail of a longer old file remains.
    _bool WriteAll(ByteBuffer& buffer, _bool compress) override;

private:
    CriticalSection& mStorageLock;
    File mFile;
};

}

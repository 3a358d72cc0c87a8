// Tessik::MemStream: a resource held in memory: a shared block of its own
// (owns set: one reference held for the stream's life) or bytes borrowed from
// an archive's image (owns clear). No lock: reads and writes copy bytes.
#pragma once

#include "Source/Common/Hashing/MD5.h"
#include "Source/Storage/Archives/DataStream.h"

namespace Tessik
{

class AsyncIOManager;

class MemStream : public DataStream
{
public:
    // A stream over size bytes at data (may be null). With owns, data is a
    // shared block and the stream adds one reference to it. async (may be
    // null) runs the checks that are given a flag.
    MemStream(AsyncIOManager* async, const MD5Code* checksum, StringPtr name, void* data, _dword size, _bool owns);
    // Releases the stream's reference when it holds one.
    ~MemStream() override;

    _dword GetType() override;
    void GetChecksum(MD5Code* checksum) override;
    void* GetBuffer() override;
    _dword GetSize() override;
    // Needs data and offset + n <= size.
    _bool ReadAt(void* buffer, _dword n, _dword offset) override;
    _bool WriteAt(const void* buffer, _dword n, _dword offset) override;
    // decompress 0 points buffer at the stream's bytes without a copy (valid
    // while the stream lives); any other value copies and unpacks.
    _bool ReadAll(ByteBuffer& buffer, _bool decompress) override;
    // With a flag and a manager the check is queued on the asynchronous I/O
    // thread and the call returns 1 at once; the stream must live until the
    // flag is set. Otherwise the check runs here.
    _bool CheckChecksum(const MD5Code* checksum, _bool withName, volatile _dword* flag) override;
    // The shared block the stream holds a reference on, or null when its
    // bytes are borrowed.
    void* GetSharedBlock() const { return mOwns ? mData : _null; }

private:
    _bool Fits(_dword n, _dword offset) const;

    AsyncIOManager* mAsync;
    MD5Code mChecksum;
    _byte* mData;
    _dword mSize;
    _bool mOwns;
};

}

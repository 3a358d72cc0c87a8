// Tessik::ByteBuffer: a whole file or data block in memory with a read cursor.
// The buffer frees its data only when it owns it; every fill operation puts the
// cursor back at the start. One owner per buffer; no lock.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class ByteBuffer
{
public:
    // An empty buffer that owns its (absent) data.
    ByteBuffer();
    ByteBuffer(const ByteBuffer& other);
    ~ByteBuffer();

    // A deep copy of other's bytes.
    ByteBuffer& operator=(const ByteBuffer& other);

    // Replaces the data by n new bytes of undefined content (none for 0); 1.
    _bool Allocate(_dword n);
    // Replaces the data by the bytes of an existing file (counted I/O); 1, or 0
    // when it cannot be opened or read (the buffer is then empty).
    _bool LoadFile(StringPtr name);
    // Replaces the data by a deep copy of other's bytes; 1 on success.
    _bool Copy(const ByteBuffer& other);
    // Adds n bytes behind the data (the buffer then owns a new block); 0 for n = 0.
    _bool Append(const void* data, _dword n);
    // Takes over an engine-allocated block of size bytes, freeing its own data.
    void Adopt(void* data, _dword size);
    // Points at size bytes that the caller keeps alive; the buffer will not free
    // them.
    void Refer(const void* data, _dword size);
    // Frees its own data; size, data and cursor become 0.
    void Clear();

    // Reads a little-endian 32-bit value at the cursor; 0 when fewer than 4
    // bytes remain (the cursor stays).
    _bool ReadDword(_dword& value);
    // Reads the UTF-16 text up to its zero unit and moves past it; 0 at the end
    // or when no zero unit lies before the end.
    _bool ReadString(String& text);

    _byte* GetData() const { return mData; }
    _dword GetSize() const { return mSize; }
    // Bytes between the cursor and the end.
    _dword GetRemaining() const { return mSize - (_dword) (mCursor - mData); }

protected:
    _dword mOwned;
    _dword mSize;
    _byte* mData;
    _byte* mCursor;
};

static_assert(sizeof(ByteBuffer) == 16, "ByteBuffer is {owned, size, data, cursor}");

}

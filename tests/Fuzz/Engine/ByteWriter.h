// Builds a fuzz target's valid inputs field by field, little-endian, the way
// the readers' tests build their messages and files.
#pragma once

#include "tests/Fuzz/Engine/FuzzTarget.h"

namespace Fuzz
{

class ByteWriter
{
public:
    template <typename T>
    ByteWriter& Put(const T& value)
    {
        mBytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
        return *this;
    }
    ByteWriter& Byte(_byte value) { return Put(value); }
    ByteWriter& Word(_word value) { return Put(value); }
    ByteWriter& Dword(_dword value) { return Put(value); }
    // UTF-16 units of text and, unless terminate is 0, its NUL unit.
    ByteWriter& Text(const std::wstring& text, bool terminate = true);
    // text as UTF-16 in a field of units units, zero-filled.
    ByteWriter& Field(const std::wstring& text, size_t units);
    ByteWriter& Raw(const Bytes& bytes)
    {
        mBytes += bytes;
        return *this;
    }
    ByteWriter& Zeros(size_t count)
    {
        mBytes.append(count, '\0');
        return *this;
    }

    const Bytes& Get() const { return mBytes; }

private:
    Bytes mBytes;
};

// text as UTF-16 bytes (no terminator).
Bytes Utf16(const std::wstring& text);

}

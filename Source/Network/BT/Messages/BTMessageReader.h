// Tessik::BTMessageReader: reads the fields of one received message in order,
// never past its end. Every read checks the bytes left first; a read that does
// not fit (or a string without its NUL) fails, leaves its output untouched and
// fails every later read, so that a parser checks once at the end.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class BTMessageReader
{
public:
    // A reader at the start of the length bytes at data.
    BTMessageReader(const void* data, _dword length);

    // Copies length bytes into target.
    _bool Read(void* target, _dword length);
    // Reads a NUL-terminated text.
    _bool ReadString(String& text);
    // Steps over length bytes.
    _bool Skip(_dword length);

    // Bytes not read yet; the position of the next read.
    _dword Remaining() const { return mFailed ? 0 : mLength - mOffset; }
    const _byte* Current() const { return mData + mOffset; }
    // 1 while every read so far fitted.
    _bool Good() const { return !mFailed; }

private:
    const _byte* mData;
    _dword mLength;
    _dword mOffset;
    _bool mFailed;
};

}

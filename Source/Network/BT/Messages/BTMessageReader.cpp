/*
 * Moves an offset through the message: Read relies on Skip for the bounds check and the lasting
 * failure, while ReadString searches for its NUL and advances by itself.
 */
#include "Source/Network/BT/Messages/BTMessageReader.h"

#include <string.h>

namespace Tessik
{

BTMessageReader::BTMessageReader(const void* data, _dword length)
    : mData(static_cast<const _byte*>(data)), mLength(length), mOffset(0), mFailed(data == _null && length != 0)
{
}

_bool BTMessageReader::Read(void* target, _dword length)
{
    // The position is taken before Skip moves it.
    const _byte* from = Current();
    if (!Skip(length))
        return _false;
    memcpy(target, from, length);
    return _true;
}

_bool BTMessageReader::Skip(_dword length)
{
    // Since mOffset never exceeds mLength, the subtraction cannot wrap, whereas mOffset + length
    // could.
    if (mFailed || length > mLength - mOffset)
    {
        mFailed = _true;
        return _false;
    }
    mOffset += length;
    return _true;
}

// A received text need not be aligned: its units are copied before use.
_bool BTMessageReader::ReadString(String& text)
{
    if (mFailed)
        return _false;
    // The division drops an odd last byte, which cannot hold a whole unit.
    const _dword units = (mLength - mOffset) / sizeof(_char);
    for (_dword i = 0; i < units; i++)
    {
        _char unit;
        memcpy(&unit, mData + mOffset + i * sizeof(_char), sizeof(_char));
        if (unit != 0)
            continue;
        _char* copy = new _char[i + 1];
        memcpy(copy, mData + mOffset, (i + 1) * sizeof(_char));
        text.Copy(copy, i);
        delete[] copy;
        mOffset += (i + 1) * sizeof(_char);
        return _true;
    }
    mFailed = _true;
    return _false;
}

}

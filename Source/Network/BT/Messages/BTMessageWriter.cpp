/*
 * Appends the pieces of one message to a fixed buffer. Each write reserves its bytes through
 * Claim, which moves mSize on or sets mFailed for good, and Finish turns that flag into a 0
 * result.
 */
#include "Source/Network/BT/Messages/BTMessageWriter.h"

#include <string.h>

namespace Tessik
{

BTMessageWriter::BTMessageWriter(void* buffer, _dword capacity)
    : mBuffer(static_cast<_byte*>(buffer)), mCapacity(capacity), mSize(0), mFailed(buffer == _null)
{
}

_byte* BTMessageWriter::Claim(_dword length)
{
    // mSize never passes mCapacity, so this subtraction cannot wrap, while mSize + length could
    // for a huge length.
    if (mFailed || length > mCapacity - mSize)
    {
        mFailed = _true;
        return _null;
    }
    _byte* place = mBuffer + mSize;
    mSize += length;
    return place;
}

void BTMessageWriter::Put(const void* data, _dword length)
{
    _byte* place = Claim(length);
    if (place != _null)
        memcpy(place, data, length);
}

void BTMessageWriter::PutString(StringPtr text)
{
    Put(text.Text(), text.SizeOfBytes());
}

void BTMessageWriter::PutStringCut(StringPtr text, _dword maxunits)
{
    const _dword units = text.Length() < maxunits ? text.Length() : maxunits;
    const _char terminator = 0;
    Put(text.Text(), units * sizeof(_char));
    Put(&terminator, sizeof(_char));
}

void BTMessageWriter::PutZeros(_dword length)
{
    _byte* place = Claim(length);
    if (place != _null)
        memset(place, 0, length);
}

_dword BTMessageWriter::Finish(_dword limit) const
{
    return mFailed || mSize > limit ? 0 : mSize;
}

}

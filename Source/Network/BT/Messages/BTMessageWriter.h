// Tessik::BTMessageWriter: fills a caller's buffer with one message, never
// beyond its capacity. A write that does not fit marks the message failed and
// writes nothing more, so that a builder returns 0 instead of a cut message.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class BTMessageWriter
{
public:
    // A writer at the start of buffer, which holds capacity bytes.
    BTMessageWriter(void* buffer, _dword capacity);

    // Appends length bytes.
    void Put(const void* data, _dword length);
    // Appends the text and its NUL.
    void PutString(StringPtr text);
    // Appends at most maxunits code units of the text, then its NUL.
    void PutStringCut(StringPtr text, _dword maxunits);
    // Appends length zero bytes.
    void PutZeros(_dword length);

    // Bytes written so far.
    _dword Size() const { return mSize; }
    // The message size, or 0 when a write did not fit or the size passes
    // limit.
    _dword Finish(_dword limit) const;

private:
    // The next length bytes of the buffer, or null (and failed) when they do
    // not fit.
    _byte* Claim(_dword length);

    _byte* mBuffer;
    _dword mCapacity;
    _dword mSize;
    _bool mFailed;
};

}

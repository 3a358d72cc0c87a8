// Tessik::Base64: the standard Base64 text form of bytes (RFC 4648, with "="
// padding, no line breaks). Plain functions, no state.
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Text/String.h"

namespace Tessik
{

class Base64
{
public:
    // The text form of size bytes; "" for none.
    static String Encode(const void* data, _dword size);
    // The bytes of a text in the strict form: a length that is a multiple of
    // four, only alphabet characters and "=" padding at the end. 1 with the
    // bytes in output; 0 for any other text (output is then empty). An empty
    // text decodes to no bytes and gives 0.
    static _bool Decode(StringPtr text, ByteBuffer& output);
};

}

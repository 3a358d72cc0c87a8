// The text form of an MD5 code: the digest's 16 bytes in reverse order as 32
// lower-case hexadecimal digits ("%.8x" of D, C, B, A).
#include "Source/Common/Hashing/MD5.h"

#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

String MD5Code::ToString() const
{
    _char buffer[40];
    return String(StringFormatter::FormatBuffer(buffer, 40, L"%.8x%.8x%.8x%.8x", mD, mC, mB, mA));
}

MD5Code MD5Code::Parse(StringPtr text)
{
    MD5Code code;
    _dword* const targets[4] = { &code.mA, &code.mB, &code.mC, &code.mD };

    _dword end = text.Length();
    for (_dword group = 0; group < 4 && end > 0; group++)
    {
        const _dword start = end > 8 ? end - 8 : 0;
        _char digits[9];
        StringFormatter::CopyString((const _char*) text + start, end - start, digits, 9);
        *targets[group] = StringFormatter::HexStringToDword(digits);
        end = start;
    }
    return code;
}

}

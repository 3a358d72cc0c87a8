/*
 * Converts between bytes and Base64 text, three bytes to four characters at a time, through a
 * 24-bit value holding four sextets. Decode asks PaddingOf how many characters of a group are
 * padding, and DecodeGroup turns the rest into bytes.
 */
#include "Source/Common/Formats/Base64.h"

namespace Tessik
{

namespace
{

const char* const _ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside the sextet range 0 to 63.
const _dword _INVALID = 0xFF;

_dword SextetOf(_char character)
{
    if (character >= L'A' && character <= L'Z')
        return character - L'A';
    if (character >= L'a' && character <= L'z')
        return character - L'a' + 26;
    if (character >= L'0' && character <= L'9')
        return character - L'0' + 52;
    if (character == L'+')
        return 62;
    if (character == L'/')
        return 63;
    return _INVALID;
}

// The number of "=" at the end of a group of four (0 to 2), or -1 when a
// padding character stands before a data character or the group is not last.
int PaddingOf(const _char* group, _bool last)
{
    int padding = 0;
    for (int i = 3; i >= 0 && group[i] == L'='; i--)
        padding++;
    // Only the trailing run is counted. In "A=B=" the first "=" is left to DecodeGroup, which
    // refuses it as a character outside the alphabet.
    if (padding > 2 || (padding > 0 && !last))
        return -1;
    return padding;
}

// Decodes one group of four characters into up to three bytes; 0 on a
// character outside the alphabet.
_bool DecodeGroup(const _char* group, int padding, _byte* bytes)
{
    _dword value = 0;
    for (int i = 0; i < 4; i++)
    {
        // Padding adds zero bits, so three bytes are always written and the caller keeps only 3 -
        // padding of them.
        const _dword sextet = i < 4 - padding ? SextetOf(group[i]) : 0;
        if (sextet == _INVALID)
            return _false;
        value = (value << 6) | sextet;
    }
    bytes[0] = (_byte) (value >> 16);
    bytes[1] = (_byte) (value >> 8);
    bytes[2] = (_byte) value;
    return _true;
}

}

String Base64::Encode(const void* data, _dword size)
{
    const _byte* bytes = (const _byte*) data;
    String text;
    for (_dword i = 0; i < size; i += 3)
    {
        const _dword count = size - i < 3 ? size - i : 3;
        // The bytes 4D 61 give 0x4D6100, whose sextets 19, 22, 4 and 0 become "TWE=": the last one
        // is replaced by padding because count is 2.
        _dword value = (_dword) bytes[i] << 16;
        if (count > 1)
            value |= (_dword) bytes[i + 1] << 8;
        if (count > 2)
            value |= bytes[i + 2];
        _char group[5] = { (_char) _ALPHABET[(value >> 18) & 63], (_char) _ALPHABET[(value >> 12) & 63],
                           count > 1 ? (_char) _ALPHABET[(value >> 6) & 63] : L'=',
                           count > 2 ? (_char) _ALPHABET[value & 63] : L'=', 0 };
        text += group;
    }
    return text;
}

_bool Base64::Decode(StringPtr text, ByteBuffer& output)
{
    output.Clear();
    const _dword length = StringQuery::Length(text);
    if (length == 0 || length % 4 != 0)
        return _false;
    // Groups collect in a local buffer, so a bad character late in the text still leaves output
    // empty.
    ByteBuffer bytes;
    for (_dword i = 0; i < length; i += 4)
    {
        const int padding = PaddingOf(text.Text() + i, i + 4 == length);
        _byte group[3];
        if (padding < 0 || !DecodeGroup(text.Text() + i, padding, group))
            return _false;
        bytes.Append(group, 3 - padding);
    }
    output.Copy(bytes);
    return _true;
}

}

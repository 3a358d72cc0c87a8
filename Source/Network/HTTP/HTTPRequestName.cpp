/*
 * Puts a resource name into the form a task carries and then escapes that form into a request
 * path.
 */
#include "Source/Network/HTTP/HTTPRequestName.h"
#include "Source/Common/Files/PathValidator.h"

#include <windows.h>

namespace Tessik
{

namespace
{

// The ranges are plain ASCII, so bytes from 0x80 up, which make up multi-byte UTF-8 characters,
// get escaped. "/" passes, which keeps the folders of a path apart.
_bool IsPlainByte(_byte value)
{
    return (value >= 'a' && value <= 'z') || (value >= 'A' && value <= 'Z') || (value >= '0' && value <= '9') ||
           value == '-' || value == '.' || value == '_' || value == '~' || value == '/';
}

void AppendByte(String& text, _byte value)
{
    static const _char sDigits[] = L"0123456789ABCDEF";
    _char piece[4] = { (_char) value, 0, 0, 0 };
    if (!IsPlainByte(value))
    {
        // 0xC3 becomes "%C3": its high half, 12, picks "C" and its low half picks "3". The fourth
        // element stays 0 and ends the string.
        piece[0] = L'%';
        piece[1] = sDigits[value >> 4];
        piece[2] = sDigits[value & 15];
    }
    text += piece;
}

}

_bool HTTPRequestName::MakeTaskName(StringPtr name, String& result)
{
    if (!PathValidator::IsSafeName(name))
        return _false;
    String text(name);
    text.Lowercase();
    _char* characters = (_char*) text.Text();
    for (_dword index = 0; index < text.Length(); index++)
        if (characters[index] == L'\\')
            characters[index] = L'/';
    result = text;
    return _true;
}

String HTTPRequestName::Encode(StringPtr taskName)
{
    String encoded;
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, taskName, -1, _null, 0, _null, _null);
    // The count includes the terminating null, so 1 is an empty name and 0 a failed conversion.
    if (bytes <= 1)
        return encoded;
    char* utf8 = new char[bytes];
    ::WideCharToMultiByte(CP_UTF8, 0, taskName, -1, utf8, bytes, _null, _null);
    for (int index = 0; index < bytes - 1; index++)
        AppendByte(encoded, (_byte) utf8[index]);
    delete[] utf8;
    return encoded;
}

}

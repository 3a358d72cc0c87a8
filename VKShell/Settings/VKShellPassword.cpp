/*
 * Turns a password into Base64 over its protected bytes, and back by the same two steps in
 * reverse. Reveal also accepts a value that is not in this form and tells the caller so by its
 * result.
 */
#include "VKShell/Settings/VKShellPassword.h"

#include "Source/Common/Files/ByteBuffer.h"
#include "Source/Common/Formats/Base64.h"
#include "Source/Common/Formats/DataProtection.h"

namespace VKShellPassword
{

Tessik::String Protect(Tessik::StringPtr password)
{
    const _dword length = Tessik::StringQuery::Length(password);
    Tessik::ByteBuffer protectedBytes;
    // Protection works on bytes and leaves out the terminator: "abc" goes in as 6 bytes.
    if (length == 0 || !Tessik::DataProtection::Protect(password.Text(), length * sizeof(_char), protectedBytes))
        return Tessik::String();
    return Tessik::Base64::Encode(protectedBytes.GetData(), protectedBytes.GetSize());
}

_bool Reveal(Tessik::StringPtr stored, Tessik::String& password)
{
    Tessik::ByteBuffer protectedBytes;
    Tessik::ByteBuffer plain;
    // The order matters, as each test uses the output of the one before. An odd byte count cannot
    // be UTF-16 text and counts as not protected.
    if (!Tessik::Base64::Decode(stored, protectedBytes) ||
        !Tessik::DataProtection::Unprotect(protectedBytes.GetData(), protectedBytes.GetSize(), plain) ||
        plain.GetSize() % sizeof(_char) != 0)
    {
        password = stored;
        return _false;
    }
    // The plain bytes carry no terminator, so the length is passed along: 6 bytes make 3
    // characters. Empty data is handled apart, without touching the buffer's pointer.
    if (plain.GetSize() == 0)
        password = Tessik::String();
    else
        password = Tessik::String((const _char*) plain.GetData(), plain.GetSize() / sizeof(_char));
    return _true;
}

}

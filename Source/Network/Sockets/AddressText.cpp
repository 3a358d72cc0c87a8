/*
 * Formats addresses as text: the constructor writes the plain form into the object, and
 * FormatWithScheme puts the scheme before it; WithScheme and TraceLine build on that through a
 * local buffer.
 */
#include "Source/Network/Sockets/AddressText.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Text/StringFormatter.h"

namespace Tessik
{

AddressText::AddressText(const Address& address)
{
    StringFormatter::FormatBuffer(mText, _SIZE, L"%d.%d.%d.%d:%d", address.mIP >> 24, (address.mIP >> 16) & 0xFF,
                                  (address.mIP >> 8) & 0xFF, address.mIP & 0xFF, address.mPort);
}

const _char* AddressText::SchemeOf(const Address& address)
{
    // An unset type, 0, also gives udp.
    return address.mType == Address::_TYPE_TCP ? L"tcp" : L"udp";
}

StringPtr AddressText::FormatWithScheme(_char* buffer, _dword size, const Address& address)
{
    return StringFormatter::FormatBuffer(buffer, size, L"%s://%s", SchemeOf(address), AddressText(address).Get());
}

String AddressText::WithScheme(const Address& address)
{
    _char text[_WITH_SCHEME_SIZE];
    return String(FormatWithScheme(text, _WITH_SCHEME_SIZE, address));
}

void AddressText::TraceLine(const _char* format, const Address& address)
{
    _char text[_WITH_SCHEME_SIZE];
    Trace::Print(format, (const _char*) FormatWithScheme(text, _WITH_SCHEME_SIZE, address));
}

}

#include "Source/Network/Sockets/AddressText.h"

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
    return address.mType == Address::_TYPE_TCP ? L"tcp" : L"udp";
}

}

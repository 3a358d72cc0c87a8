/*
 * Parses an option's text as an address and accepts it by its IP and port; address is overwritten
 * even when the text is refused.
 */
#include "tools/Common/ToolAddressOption.h"

#include "tools/Common/ToolOutput.h"

#include "Source/Network/Sockets/AddressParser.h"

namespace ToolCommon
{

_bool ReadAddress(Tessik::StringPtr text, _bool portzero, Tessik::Address& address)
{
    address = Tessik::AddressParser::Parse(Tessik::Address::_TYPE_TCP, text);
    if (address.mIP != 0 && (address.mPort != 0 || portzero))
        return _true;
    Print(L"bad address %s\r\n", text.Text());
    return _false;
}

}

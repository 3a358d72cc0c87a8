/*
 * Writes a network address as scheme, dotted IP and port, highest byte first, so 0x0A000001 gives
 * 10, 0, 0 and 1.
 */
#include "VKShellAddressText.h"

#include "Common/StringFormatter.h"

namespace VKShellAddressText
{

Tessik::String Format(const Tessik::Address& address)
{
    const _dword ip = address.mIP;
    // Each type other than TCP is written as udp.
    return Tessik::StringFormatter::FormatString(L"%s://%d.%d.%d.%d:%d",
                                                 address.mType == Tessik::Address::_TYPE_TCP ? L"tcp" : L"udp",
                                                 ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF,
                                                 address.mPort);
}

}

// The arguments of "%s://%d.%d.%d.%d:%d" for an Address in the BT trace lines:
// "tcp" or "udp", the four numbers and the port.
#pragma once

#include "Network/Address.h"

namespace Tessik
{

inline const _char* BTProtocolText(const Address& address)
{
    return address.mType == Address::_TYPE_TCP ? L"tcp" : L"udp";
}

}

#define TESSIK_BT_ADDRESS(address)                                                                   \
    Tessik::BTProtocolText(address), (int) ((address).mIP >> 24), (int) (((address).mIP >> 16) & 0xFF), \
        (int) (((address).mIP >> 8) & 0xFF), (int) ((address).mIP & 0xFF), (int) (address).mPort

#define TESSIK_BT_IP_PORT(address)                                                               \
    (int) ((address).mIP >> 24), (int) (((address).mIP >> 16) & 0xFF), (int) (((address).mIP >> 8) & 0xFF), \
        (int) ((address).mIP & 0xFF), (int) (address).mPort

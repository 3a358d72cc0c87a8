/*
 * Runs an address through a fixed chain of tests and returns the text of the first one that fails.
 */
#include "Source/Network/BT/Peers/BTPeerAddressCheck.h"

namespace Tessik
{

namespace
{

const _dword _BROADCAST = 0xFFFFFFFF;

_dword FirstOctet(const Address& address)
{
    return address.mIP >> 24;
}

}

const _char* BTPeerAddressCheck::Check(const Address& address, const Address& own, _bool allowloopback)
{
    if (address.mIP == 0 || FirstOctet(address) == 0)
        return L"zero address";
    if (FirstOctet(address) == 127 && !allowloopback)
        return L"loopback address";
    if (FirstOctet(address) >= 224 && FirstOctet(address) <= 239)
        return L"multicast address";
    if (address.mIP == _BROADCAST)
        return L"broadcast address";
    if (address.mPort == 0)
        return L"port 0";
    // Both parts must match, so another peer behind the same public IP passes with a different
    // port.
    if (address.mIP == own.mIP && address.mPort == own.mPort)
        return L"own address";
    return _null;
}

}

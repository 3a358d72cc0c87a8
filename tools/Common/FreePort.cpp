/*
 * Finds a port by binding a TCP probe socket at port 0, reading which port it got and releasing
 * it. For both protocols, that port is then probed with a UDP socket, and a new one is drawn when
 * UDP cannot have it.
 */
#include "tools/Common/FreePort.h"

#include "Source/Network/Core/INetworkManager.h"
#include "Source/Network/Sockets/INetworkSocket.h"

namespace ToolCommon
{

namespace
{

// Ports the system chose for TCP that were taken for UDP are given up after
// this many.
const _dword _PORT_TRIES = 10;

_bool IsFreeForUDP(Tessik::INetworkManager& network, const Tessik::Address& address)
{
    Tessik::Address probe = address;
    probe.mType = Tessik::Address::_TYPE_UDP;
    Tessik::IUDPSocket* socket = network.CreateUDPSocket(probe);
    if (socket == nullptr)
        return _false;
    network.ReleaseUDPSocket(&socket);
    return _true;
}

}

Tessik::Address ChooseFreePort(Tessik::INetworkManager& network, const Tessik::Address& address)
{
    Tessik::Address chosen = address;
    if (chosen.mPort != 0)
        return chosen;
    Tessik::Address probe = address;
    probe.mType = Tessik::Address::_TYPE_TCP;
    Tessik::ITCPSocket* socket = network.CreateTCPSocket(probe);
    if (socket == nullptr)
        return chosen;
    // The port must be read while the socket still exists. Only the port is copied to the result,
    // which keeps the caller's IP and type.
    socket->GetLocalAddress(&probe);
    network.ReleaseTCPSocket(&socket);
    chosen.mPort = probe.mPort;
    return chosen;
}

Tessik::Address ChooseFreePortForBoth(Tessik::INetworkManager& network, const Tessik::Address& address)
{
    if (address.mPort != 0)
        return address;
    for (_dword attempt = 0; attempt < _PORT_TRIES; attempt++)
    {
        const Tessik::Address chosen = ChooseFreePort(network, address);
        // Port 0 means that no TCP socket could be bound, so it ends the search at once; only a
        // port refused for UDP leads to another attempt.
        if (chosen.mPort == 0 || IsFreeForUDP(network, chosen))
            return chosen;
    }
    Tessik::Address none = address;
    none.mPort = 0;
    return none;
}

}

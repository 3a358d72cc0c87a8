#include "FreePort.h"

#include "Network/INetworkManager.h"
#include "Network/INetworkSocket.h"

namespace ToolCommon
{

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
    socket->GetLocalAddress(&probe);
    network.ReleaseTCPSocket(&socket);
    chosen.mPort = probe.mPort;
    return chosen;
}

}

// IndexServerStandIn: the relays to the item exchange's server type, each
// answered to the peer it came from as the exchange server's data.
#include "tools/Lobby/IndexServerStandIn.h"

namespace LobbyStandIn
{

bool IndexServerStandIn::RelayToExchange(const Peer& source, const void* payload, _dword length)
{
    const Bytes message(static_cast<const char*>(payload), length);
    if (OpOf(message) != _OP_RELAY_BY_TYPE)
        return false;
    const Relay carried = RelayOf(message);
    if (carried.mServerType != ExchangeServerStandIn::_SERVER_TYPE || carried.mProtocol != ExchangeServerStandIn::_PROTOCOL)
        return false;
    mReceived.push_back(message);
    const Bytes answer = ExchangeServerStandIn::Answer(carried.mData);
    if (!answer.empty())
        SendTo(source, ServerData(ExchangeServerStandIn::ServerQLUID(), ExchangeServerStandIn::_PROTOCOL, answer));
    return true;
}

}

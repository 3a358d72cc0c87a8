// IndexServerStandIn: the relays to the item exchange's server type, each
// answered to the peer it came from as the exchange server's data.
#include "tools/Lobby/IndexServerStandIn.h"

namespace LobbyStandIn
{

bool IndexServerStandIn::RelayToExchange(const Peer& source, const void* payload, _dword length)
{
    Bytes data;
    if (!TakeRelayByType(ExchangeServerStandIn::_SERVER_TYPE, ExchangeServerStandIn::_PROTOCOL, payload, length, &data))
        return false;
    AnswerFrom(source, ExchangeServerStandIn::ServerQLUID(), ExchangeServerStandIn::_PROTOCOL,
               ExchangeServerStandIn::Answer(data));
    return true;
}

}

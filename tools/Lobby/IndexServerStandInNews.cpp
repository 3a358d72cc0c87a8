// IndexServerStandIn: the relays to the news server, each answered to the
// peer it came from as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

namespace LobbyStandIn
{

bool IndexServerStandIn::RelayToNews(const Peer& source, const void* payload, _dword length)
{
    QLFC::QLUID target;
    _byte protocol = 0;
    Bytes data;
    if (!ReadRelay(payload, length, &target, &protocol, &data) || !NewsServerStandIn::Serves(target) ||
        protocol != NewsServerStandIn::_PROTOCOL)
        return false;
    mReceived.push_back(Bytes(static_cast<const char*>(payload), length));
    const Bytes answer = NewsServerStandIn::Answer(data);
    if (!answer.empty())
        SendTo(source, ServerData(NewsServerStandIn::ServerQLUID(), NewsServerStandIn::_PROTOCOL, answer));
    return true;
}

}

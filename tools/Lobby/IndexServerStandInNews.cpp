// IndexServerStandIn: the relays to the news server, each answered to the
// peer it came from as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

namespace LobbyStandIn
{

bool IndexServerStandIn::RelayToNews(const Peer& source, const void* payload, _dword length)
{
    Bytes data;
    if (!TakeRelayTo(NewsServerStandIn::Serves, NewsServerStandIn::_PROTOCOL, payload, length, &data))
        return false;
    AnswerFrom(source, NewsServerStandIn::ServerQLUID(), NewsServerStandIn::_PROTOCOL, NewsServerStandIn::Answer(data));
    return true;
}

}

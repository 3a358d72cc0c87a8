// GameDataServerStandIn: each request answered with what it carried.
#include "tools/Lobby/GameDataServerStandIn.h"

namespace LobbyStandIn
{

namespace
{

enum : _dword
{
    _GAME_DATA_ID = (16u << 16) | 1,
    _GUILD_ID = (24u << 16) | 1,
    _OP_REQUEST = 1,
    _OP_RESPONSE = 2,
    // Behind the header: four values and the payload's length, then the
    // payload.
    _LENGTH_AT = 24,
    _PAYLOAD_AT = 28,
};

}

QLFC::QLUID GameDataServerStandIn::GameDataQLUID()
{
    return StandInServerQLUID(_GAME_DATA_ID);
}

QLFC::QLUID GameDataServerStandIn::GuildQLUID()
{
    return StandInServerQLUID(_GUILD_ID);
}

Bytes GameDataServerStandIn::Answer(const Bytes& request)
{
    if (OpOf(request) != _OP_REQUEST || request.size() < _PAYLOAD_AT ||
        request.size() - _PAYLOAD_AT != DwordAt(request, _LENGTH_AT))
        return Bytes();
    Bytes answer = ServiceHeader(_OP_RESPONSE, ContextOf(request));
    return answer + request.substr(answer.size());
}

}

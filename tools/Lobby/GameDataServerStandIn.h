// The game-data server and the guild server of the lobby stand-in: both
// answer a game-data request with its serial, its four values and its
// payload, each on its own protocol. They only compute: the index server
// stand-in hands them every relay to them and sends the answer back as the
// server's data.
#pragma once

#include "tools/Lobby/IndexMessages.h"

namespace LobbyStandIn
{

class GameDataServerStandIn
{
public:
    enum : _dword
    {
        _GAME_DATA_PROTOCOL = 13,
        _GAME_DATA_SERVER_TYPE = 0x10000,
        _GUILD_PROTOCOL = 16,
        _GUILD_SERVER_TYPE = 0x1000000,
    };

    static QLFC::QLUID GameDataQLUID();
    static QLFC::QLUID GuildQLUID();

    // The answer to a game-data request (op 1, its payload as long as it
    // says); nothing for anything else.
    static Bytes Answer(const Bytes& request);
};

}

// DirectoryServerStandIn: every caller is served by the stand-in's own
// game-data and guild servers.
#include "tools/Lobby/DirectoryServerStandIn.h"

#include "tools/Lobby/GameDataServerStandIn.h"

namespace LobbyStandIn
{

namespace
{

enum : _dword
{
    // The type number 25 sits above server number 1, which gives 0x190001.
    _SERVER_ID = (25u << 16) | 1,
    _OP_GET_GAME_DATA_SERVER = 1,
    _OP_GAME_DATA_SERVER = 2,
    _OP_GET_GUILD_SERVER = 8,
    _OP_GUILD_SERVER = 9,
    _OP_DATA = 12,
    _GET_GAME_DATA_SERVER_SIZE = 8,
    _GET_GUILD_SERVER_SIZE = 12,
    // The data request: the value at 8, a byte array {count, offset 8} at 12,
    // its bytes at 20.
    _DATA_VALUE_AT = 8,
    _DATA_COUNT_AT = 12,
    // The offset counts from the count field at 12, so 8 leads to the bytes at 20.
    _DATA_OFFSET_AT = 16,
    _DATA_AT = 20,
    _ARRAY_OFFSET = 8,
};

// An answer that names server.
Bytes ServerAnswer(_byte op, const QLFC::QLUID& server)
{
    Bytes answer = ServiceHeader(op, 0);
    AppendDword(answer, DirectoryServerStandIn::_RESULT_FOUND);
    answer.append(reinterpret_cast<const char*>(&server), sizeof(server));
    return answer;
}

}

QLFC::QLUID DirectoryServerStandIn::ServerQLUID()
{
    return StandInServerQLUID(_SERVER_ID);
}

// The two servers that Answer names are listed along with the directory, so that a caller can find
// them in the server table.
std::vector<QLClientHelper1::ServerRecord> DirectoryServerStandIn::ServiceRecords()
{
    return { UsableServerRecord(ServerQLUID(), _SERVER_TYPE),
             UsableServerRecord(GameDataServerStandIn::GameDataQLUID(), GameDataServerStandIn::_GAME_DATA_SERVER_TYPE),
             UsableServerRecord(GameDataServerStandIn::GuildQLUID(), GameDataServerStandIn::_GUILD_SERVER_TYPE) };
}

Bytes DirectoryServerStandIn::Answer(const Bytes& request)
{
    switch (OpOf(request))
    {
    case _OP_GET_GAME_DATA_SERVER:
        if (request.size() == _GET_GAME_DATA_SERVER_SIZE)
            return ServerAnswer(_OP_GAME_DATA_SERVER, GameDataServerStandIn::GameDataQLUID());
        return Bytes();
    case _OP_GET_GUILD_SERVER:
        if (request.size() == _GET_GUILD_SERVER_SIZE)
            return ServerAnswer(_OP_GUILD_SERVER, GameDataServerStandIn::GuildQLUID());
        return Bytes();
    case _OP_DATA:
        // The result is dropped because a kept request and a malformed one both get the empty
        // answer.
        KeepDataRequest(request);
        return Bytes();
    default:
        return Bytes();
    }
}

// Keeps a request only if its array fills the rest exactly: with 3 data bytes the size is 23 and
// the count must be 3. The size test comes first because it keeps the field reads in range and the
// subtraction from wrapping. A count of 0 with size 20 is kept with empty data.
bool DirectoryServerStandIn::KeepDataRequest(const Bytes& request)
{
    if (request.size() < _DATA_AT || DwordAt(request, _DATA_OFFSET_AT) != _ARRAY_OFFSET ||
        request.size() - _DATA_AT != DwordAt(request, _DATA_COUNT_AT))
        return false;
    mDataRequests.push_back(DataRequest{ DwordAt(request, _DATA_VALUE_AT), request.substr(_DATA_AT) });
    return true;
}

}

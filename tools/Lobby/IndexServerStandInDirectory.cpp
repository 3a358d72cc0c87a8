// IndexServerStandIn: the relays to the directory, the game-data server and
// the master lobby, which come by server type, and those to the guild server,
// which come to its QLUID; each answer goes to the peer the relay came from
// as the server's data.
#include "tools/Lobby/IndexServerStandIn.h"

#include "Source/Common/Threads/Lock.h"

namespace LobbyStandIn
{

namespace
{

enum : _dword
{
    // A relay by server type: its data's size at 18, the data at 22.
    _RELAY_SIZE_AT = 18,
    _RELAY_DATA_AT = 22,
};

// What a relay by server type carries; 0 for any other message or one whose
// size field is wrong.
bool ReadRelayByType(const Bytes& message, Relay* relay)
{
    if (OpOf(message) != _OP_RELAY_BY_TYPE || message.size() < _RELAY_DATA_AT ||
        DwordAt(message, _RELAY_SIZE_AT) != message.size() - _RELAY_DATA_AT)
        return false;
    *relay = RelayOf(message);
    return true;
}

bool IsGuild(const QLFC::QLUID& target)
{
    return QLFC::IsSameQLUID(target, GameDataServerStandIn::GuildQLUID());
}

}

std::vector<DirectoryServerStandIn::DataRequest> IndexServerStandIn::DirectoryDataRequests() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mDirectory.DataRequests();
}

std::vector<MasterLobbyStandIn::Report> IndexServerStandIn::GameServerReports() const
{
    Tessik::ScopedLock lock(*mManager.GetLock());
    return mGameServerReports;
}

bool IndexServerStandIn::RelayToDirectoryServices(const Peer& source, const void* payload, _dword length)
{
    return RelayByTypeToDirectoryServices(source, payload, length) || RelayToGuild(source, payload, length);
}

bool IndexServerStandIn::RelayByTypeToDirectoryServices(const Peer& source, const void* payload, _dword length)
{
    const Bytes message(static_cast<const char*>(payload), length);
    Relay relay;
    if (!ReadRelayByType(message, &relay))
        return false;
    QLFC::QLUID server;
    Bytes answer;
    MasterLobbyStandIn::Report report = {};
    if (relay.mServerType == DirectoryServerStandIn::_SERVER_TYPE &&
        relay.mProtocol == DirectoryServerStandIn::_PROTOCOL)
    {
        server = DirectoryServerStandIn::ServerQLUID();
        answer = mDirectory.Answer(relay.mData);
    }
    else if (relay.mServerType == GameDataServerStandIn::_GAME_DATA_SERVER_TYPE &&
             relay.mProtocol == GameDataServerStandIn::_GAME_DATA_PROTOCOL)
    {
        server = GameDataServerStandIn::GameDataQLUID();
        answer = GameDataServerStandIn::Answer(relay.mData);
    }
    else if (relay.mServerType == MasterLobbyStandIn::_SERVER_TYPE && relay.mProtocol == MasterLobbyStandIn::_PROTOCOL)
    {
        if (MasterLobbyStandIn::Read(relay.mData, &report))
            mGameServerReports.push_back(report);
    }
    else
        return false;
    mReceived.push_back(message);
    AnswerFrom(source, server, relay.mProtocol, answer);
    return true;
}

bool IndexServerStandIn::RelayToGuild(const Peer& source, const void* payload, _dword length)
{
    Bytes data;
    if (!TakeRelayTo(IsGuild, GameDataServerStandIn::_GUILD_PROTOCOL, payload, length, &data))
        return false;
    AnswerFrom(source, GameDataServerStandIn::GuildQLUID(), GameDataServerStandIn::_GUILD_PROTOCOL,
               GameDataServerStandIn::Answer(data));
    return true;
}

}

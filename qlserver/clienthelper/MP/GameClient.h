// QLClientHelper1::GameClient: the client of the match service (protocol
// "MP", server type "MMS"). A player learns that matching of its room
// started, that its game is ready on a game server, the match status and the
// answer to a cancel; a game server logs in to the match master, receives
// dispatched games and answers them, reports results, preassigned games and
// its status, and reports its round trips to the index servers when the
// match master asks. Runs on the thread that pumps the framework; no lock.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Network/Sockets/Address.h"

#include "qlserver/clienthelper/Client/BaseClient.h"

namespace QLClientHelper1
{

// One entry of a game result: a value and two blocks of data.
#pragma pack(push, 1)
struct GameResultEntry
{
    _dword m_Value;
    const void* m_First;
    _dword m_FirstLength;
    const void* m_Second;
    _dword m_SecondLength;
};

// One user of a dispatched game as the user hears of it.
struct DispatchedUser
{
    _dword m_ValueB;
    _dword m_ValueA;
    const _byte* m_Data;
    _dword m_Length;
};
#pragma pack(pop)

static_assert(sizeof(GameResultEntry) == 20 && sizeof(DispatchedUser) == 16, "32-bit records of the match face");

class GameClient final : public BaseClient
{
public:
    enum : _dword
    {
        _PROTO_TYPE = 10,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x8000,
        _MAX_DISPATCH_USERS = 10,
        _ENDPOINT_SIZE = 12,
    };

    GameClient();

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // Every match answer and notice, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // The game server's requests. A match server id of 0 means the server
    // that dispatched the game.
    void LoginInToMMS(_dword payload, const Tessik::Address* gameServer);
    void SendDispatchRes(_qword gameID, _dword matchServerID, _dword answer, _dword count, const _dword* userIDs,
                         const void* endpoint);
    void ReportGameResult(_qword gameID, _dword matchServerID, _dword count, const GameResultEntry* entries);
    _dword ChangeServerStatus(_dword payload, _dword status);
    _bool ReportPreassignedGame(_dword preassignedNumber, _dword gameNumber, _dword runningNumber, _dword priority,
                                _dword matchServerID, _dword context);
    // The round trips to the index servers that the last request asked for.
    void SendGS2ISPingValue(_dword count, const Tessik::Address* addresses, const int* roundTrips);
    // The player's cancel, to the match server of the joined room.
    _bool CancelMatch(_dword roomID);

    _dword DispatchedCount() const { return m_Games.Number(); }

private:
    struct GameRecord
    {
        _qword m_GameID;
        QLFC::QLUID m_Server;
        _dword m_Users;
    };

    // The dispatching server's id of a game, 0 when unknown.
    _dword DispatcherOf(_qword gameID) const;
    void Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleDispatchGame(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleStartGameNotice(const QLFC::QLUID* sender, const _byte* data);
    void HandleReportGameResult(const QLFC::QLUID* sender, const _byte* data);
    void HandleStartMatch(const QLFC::QLUID* sender, const _byte* data);
    void HandleUpdateMatchStatus(const QLFC::QLUID* sender, const _byte* data);
    // The chat server of a joined room, 0 when it is not joined.
    _dword ChatServerOf(_dword roomID);

    QLFC::QLUID m_PingRequester;
    Tessik::Array<GameRecord> m_Games;
};

}

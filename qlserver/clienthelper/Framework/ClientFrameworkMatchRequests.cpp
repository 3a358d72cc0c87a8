// ClientFramework: the requests of the match service, forwarded to the game
// client with their values mapped by name (the face keeps the order its
// callers use), and the pings of the index servers that the game client
// asked for. Without a game client each request is refused with one line.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "qlserver/clienthelper/MP/GameClient.h"

namespace QLClientHelper1
{

namespace
{

const _char* const sMatch = L"MP";

enum : _dword
{
    // The kind of the index-server list that the game client asks for.
    _KIND_GAME_PINGS = 4,
};

_qword GameID(_dword low, _dword high)
{
    return ((_qword) high << 32) | low;
}

}

GameClient* ClientFramework::GameOrRefuse(const _char* operation)
{
    if (!Ready(operation))
        return _null;
    if (m_Clients.Game() == _null)
        NoService(operation, sMatch);
    return m_Clients.Game();
}

_dword ClientFramework::CancelMatch(_dword roomID, _dword)
{
    GameClient* game = GameOrRefuse(L"CancelMatch");
    return game != _null ? game->CancelMatch(roomID) : 0;
}

_dword ClientFramework::ChangeServerStatus(_dword payload, _dword status)
{
    GameClient* game = GameOrRefuse(L"ChangeServerStatus");
    return game != _null ? game->ChangeServerStatus(payload, status) : 0;
}

_dword ClientFramework::LoginInToMMS(_dword payload, const void* gameServerAddress)
{
    GameClient* game = GameOrRefuse(L"LoginInToMMS");
    if (game == _null)
        return 0;
    game->LoginInToMMS(payload, static_cast<const Tessik::Address*>(gameServerAddress));
    return 1;
}

_dword ClientFramework::SendDispatchRes(_dword answer, _dword gameIDLow, _dword gameIDHigh, _dword matchServerID,
                                        _word userCount, const _dword* userIDs, const void* endpoint)
{
    GameClient* game = GameOrRefuse(L"SendDispatchRes");
    if (game == _null)
        return 0;
    game->SendDispatchRes(GameID(gameIDLow, gameIDHigh), matchServerID, answer, userCount, userIDs, endpoint);
    return 1;
}

_dword ClientFramework::ReportGameResult(_dword gameIDLow, _dword gameIDHigh, _dword matchServerID, _dword count,
                                         const void* entries)
{
    GameClient* game = GameOrRefuse(L"ReportGameResult");
    if (game == _null)
        return 0;
    game->ReportGameResult(GameID(gameIDLow, gameIDHigh), matchServerID, count,
                           static_cast<const GameResultEntry*>(entries));
    return 1;
}

_dword ClientFramework::ReportPreassignedGame(_dword gameNumber, _dword preassignedNumber, _dword runningNumber,
                                              _dword priority, _dword matchServerID, _dword context)
{
    GameClient* game = GameOrRefuse(L"ReportPreassignedGame");
    return game != _null ? game->ReportPreassignedGame(preassignedNumber, gameNumber, runningNumber, priority,
                                                       matchServerID, context)
                         : 0;
}

int ClientFramework::CurrentISLatency()
{
    return m_pQLIP->GetLatencyOf(ISQLUID());
}

// Every index server's addresses but the current one's are pinged; the
// game client reports the round trips, or nothing measured for an empty
// list.
void ClientFramework::PingForGameClient(_dword count, const ISEntry* entries)
{
    if (m_Clients.Game() == _null)
        return;
    if (count == 0)
    {
        m_Clients.Game()->SendGS2ISPingValue(0, _null, _null);
        return;
    }
    Tessik::Array<Tessik::Address> addresses;
    for (_dword i = 0; i < count; i++)
    {
        if ((int) entries[i].m_ServerID != m_CurrentISIndex)
            CollectAddresses(1, &entries[i], addresses);
    }
    StartPingJob(ISTester::_MODE_ALL, addresses, _KIND_GAME_PINGS, 0, OnGamePingResult);
}

void ClientFramework::OnGamePingResult(void* owner, _dword, _dword, _dword count, const Tessik::Address* addresses,
                                       const int* roundTrips)
{
    ClientFramework* framework = static_cast<ClientFramework*>(owner);
    if (framework->m_Clients.Game() != _null)
        framework->m_Clients.Game()->SendGS2ISPingValue(count, addresses, roundTrips);
}

}

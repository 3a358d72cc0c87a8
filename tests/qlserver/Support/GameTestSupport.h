// The match callbacks of the game client's tests, each as one line, for
// example "StartMatch room=100 chat=7 sender=9", beside the chat callbacks
// of ChatUI in the same list.
#pragma once

#include "tests/qlserver/Support/ChatTestSupport.h"

#include "qlserver/clienthelper/MP/GameClient.h"

class GameUI : public ChatUI
{
public:
    void OnStartMatch(_dword roomID, _dword chatServerID, _dword senderServerID) override;
    void OnReportGameResult(_dword low, _dword high, _dword result) override;
    void OnCancelMatchResult(_dword result, _dword roomID, _dword senderServerID) override;
    // The game server's address and session are kept as well.
    void OnStartGame(_dword result, _dword roomID, _dword chatServerID, _dword senderServerID, _dword low,
                     _dword high, _dword token, const void* endpoint) override;
    void OnUpdateMatchStatus(_dword waiting, _dword roomID, _dword chatServerID, _dword senderServerID) override;
    void OnGameServerLoginRes(_dword result, _dword senderServerID) override;
    void OnDispatchGame(const void* gameID, _dword senderServerID, _dword ownerID, const void* data, _dword length,
                        const void* users) override;
    void OnPreassignGame(_dword gameNumber, _dword senderServerID, _dword value) override;

    Tessik::Address mGameServer = Tessik::Address();
};

// QLClientHelper1::IUIProcessor: the request face of the lobby client
// framework (IClientFramework::GetUIProcessor). Every operation runs on the
// thread that pumps the framework and needs Initialize to have run; answers
// come back through IClientUI. Called by slot: the order below is a binary
// contract; the operations of the chat, buddy, match, news, exchange, guild
// and game-data services follow these with their clients.
#pragma once

#include "Common/String.h"
#include "Common/TessikTypes.h"

namespace QLClientHelper1
{

class IUIProcessor
{
public:
    // 0: choose an index server and connect; 1, or the link's connect result
    // when a fixed address is set.
    virtual _dword ConnectIS() = 0;
    // 1: disconnect from the index server.
    virtual void CloseConnection() = 0;
    // 2: log the account in (the account service answers; the session
    // service reports the session); 1.
    virtual _dword Validate(const _char* userName, const _char* password) = 0;
    // 3: the client information, sent now; the link's send result.
    virtual _bool SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language) = 0;
    // 4: register an account (AccountRecord of the account service); 1.
    virtual _dword RegisterUserAccount(_dword context, const void* account) = 0;
    // 5: kept for callers by slot; 0.
    virtual _dword Reserved5() = 0;
    // 6: as CloseConnection.
    virtual void Disconnect() = 0;
    // 7: forget the chat rooms asked for and not yet joined.
    virtual _dword ClearPendingRooms() = 0;
    // 8, 9: account changes; 1.
    virtual _dword ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                                  const _char* newPassword) = 0;
    virtual _dword ModifyMoney(_dword context, _byte type, _dword value, const _char* description) = 0;
    // 10 to 14: requests to the index server; 1, ReportText the send result.
    virtual _dword QueryISList(_dword kind) = 0;
    virtual _dword QueryFSList(_dword value) = 0;
    virtual _dword QueryAvailableVersion(_dword value) = 0;
    virtual _dword QuerySysInfo(_dword value) = 0;
    virtual _bool ReportText(const Tessik::String& text) = 0;

protected:
    ~IUIProcessor() {}
};

}

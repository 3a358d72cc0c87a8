// QLClientHelper1::IClientHost: what the service clients need of the
// framework that holds them. The framework implements it and hands it to
// every client it makes, so that a client reaches nothing of the framework
// but this: the serials and the time-out manager of timed requests, the
// user's lobby identity and names, the session that the login opens, the
// chat client's status and join values, the account names that the account
// and session services deliver and the look-ups that other clients ask of
// the account client, and for the game client its index server's place and
// latency and the rooms the user has joined. Everything runs on the thread
// that pumps the framework.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"

namespace QLClientHelper1
{

class TimeOutManager;
struct AccountNameEntry;
struct RoomInfo;

class IClientHost
{
public:
    // An account id looked up with a callback: the name, its id (0 when
    // unknown) and the caller's value.
    typedef void (*AccountIDCallback)(const _char* name, _dword accountID, _dword value);

    // Timed requests: the next request serial (the first is 101), the
    // manager that registers them and takes their answers, and the time-out
    // in seconds.
    virtual _dword NextRequestSerial() = 0;
    virtual TimeOutManager& GetTimeOutManager() = 0;
    virtual _dword GetTimeOut() const = 0;

    // The user: the id field of the local QLUID and the whole of it, the
    // account's name and the session's name.
    virtual _dword GetLocalID() = 0;
    virtual void GetLocalQLUID(QLFC::QLUID* local) = 0;
    virtual void GetUserName(Tessik::String* name) = 0;
    virtual void GetSessionName(Tessik::String* name) = 0;

    // The login's session: the serial of the login whose session answer is
    // awaited; the session's name and the account's name as that answer
    // gives them; once the session is up, its user id and the user's lobby
    // identity, which becomes the local QLUID.
    virtual void SetPendingSessionSerial(_dword serial) = 0;
    virtual _dword GetPendingSessionSerial() const = 0;
    virtual void SetSessionName(const Tessik::String& name) = 0;
    virtual void SetUserName(const Tessik::String& name) = 0;
    virtual void SetSession(_dword userID, const QLFC::QLUID& user) = 0;

    // For the chat client: the status bits that it sends as the user's
    // status, and the join value of its join requests.
    virtual _dword GetStatusBits() const = 0;
    virtual int GetJoinValue() const = 0;

    // Account names: the cache that the names answers fill and one entry
    // more for it; the names of an account id arrived; the account id of a
    // name looked up for the buddy client (kind 3 or 4) arrived, 0 when
    // unknown. The buddy client hears of the last two; nothing without one.
    virtual const Tessik::Array<AccountNameEntry>& GetAccountNames() const = 0;
    virtual void AddAccountName(const AccountNameEntry& entry) = 0;
    virtual void RefreshBuddyNames(_dword accountID) = 0;
    virtual void OnAccountIDResolved(_dword kind, const _char* accountName, _dword accountID) = 0;
    // The account client's look-ups, with its results: the names of count
    // ids; the id of a name, whose answer carries context; the id of a name,
    // handed to callback with value.
    virtual _bool LookUpAccountNames(_dword context, _dword count, const _dword* ids) = 0;
    virtual _bool LookUpAccountID(_dword context, const _char* accountName) = 0;
    virtual _bool LookUpAccountIDWithCallback(const _char* accountName, _dword value, AccountIDCallback callback) = 0;

    // For the game client: the connected index server's id in the last
    // index-server list (-1 when none held it), the present latency of the
    // connection to it, and a room the user has joined (null when none, and
    // without a chat client, which an error line tells).
    virtual int CurrentISIndex() const = 0;
    virtual int CurrentISLatency() = 0;
    virtual RoomInfo* FindRoom(_dword roomID) = 0;

protected:
    ~IClientHost() {}
};

}

// QLClientHelper1::APClient: the client of the account service (protocol
// "AP", server type "AS"). It logs an account in (the session service then
// opens the lobby session), registers accounts, changes account information,
// passwords and money, and turns account numbers into names and back. No
// one account server serves it: every request is relayed to the server type
// and the index server picks the server. Runs on the thread that pumps the
// framework. Passwords reach the wire only as their digest or regional form
// and never a log line.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/AP/AccountMessages.h"
#include "qlserver/clienthelper/AP/AccountPassword.h"
#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/Client/IClientHost.h"

namespace QLClientHelper1
{

class APClient final : public TransByServerType
{
public:
    enum
    {
        _PROTO_TYPE = 4,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x4,
        // The names answer whose names the buddy list takes.
        _CONTEXT_BUDDY_NAMES = 1,
        // The contexts of the buddy client's account-id lookups; the user
        // hears of the second as well.
        _CONTEXT_SEND_BY_NAME = 3,
        _CONTEXT_ADD_BY_NAME = 4,
    };

    // An account id resolved for QueryAccountIDWithCallback: the name, its
    // id (0 when unknown) and the caller's value.
    typedef IClientHost::AccountIDCallback AccountIDCallback;

    // The regional form is chosen by a marker in the executable's folder.
    APClient();

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The account service's answers, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // The login: keeps the user name, registers a login time-out under a
    // new request serial, which becomes the framework's pending
    // create-session serial, and relays the request. A null name or
    // password asserts and sends nothing.
    void Validate(const _char* userName, const _char* password);
    // The other requests, relayed with their send lines; each returns the
    // relay's result. Null arguments assert and send nothing. A description
    // is cut to 255 characters; the name lookups' names to 16.
    _bool RegisterUserAccount(_dword context, const AccountRecord* record);
    _bool ModifyUserInfo(_dword context, const AccountRecord* record);
    _bool ChangePassword(_dword context, const _char* userName, const _char* oldPassword, const _char* newPassword);
    _bool ModifyMoney(_dword context, _byte type, _dword value, const _char* description);
    _bool QueryAccountName(_dword context, _dword count, const _dword* ids);
    _bool QueryUserAccountID(_dword context, const _char* accountName);
    // A lookup whose answer goes to callback with value; under a new request
    // serial.
    _bool QueryAccountIDWithCallback(const _char* accountName, _dword value, AccountIDCallback callback);

    // The account's name: as given to Validate, then as the session answer
    // names it.
    const Tessik::String& GetUserName() const { return m_UserName; }
    void SetUserName(const Tessik::String& name) { m_UserName = name; }
    // Where the regional marker is looked for; the executable's folder until
    // set.
    void SetMarkerFolder(const Tessik::String& folder) { m_MarkerFolder = folder; }

private:
    struct PendingLookup
    {
        AccountIDCallback m_Callback;
        _dword m_Serial;
        _dword m_Value;
        Tessik::String m_AccountName;
    };

    void FillPasswordField(const _char* password, _byte (&field)[ACCOUNT_PASSWORD_FIELD]);
    _bool SendRecord(_byte op, _dword context, const AccountRecord& record, const _char* format, ...);
    // The fixed part of an answer followed by its m_Count result codes,
    // read when the length matches; one handler per answer.
    template <typename Answer>
    _bool ReadCodesAnswer(const _byte* data, _dword length, Answer& answer, const _char* function,
                          const _char* packet);
    void HandleRegisterRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleValidateRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleModifyUserInfoRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleModifyPasswordRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleModifyMoneyRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleUserNameRecv(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleUserAccountIDRecv(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void ReportRegisterResult(_dword context, const APRegisterAnswer& answer, const _byte* codes);
    void ResolvePendingLookup(_dword serial, const _char* name, _dword accountID);

    Tessik::String m_UserName;
    Tessik::Array<PendingLookup> m_PendingLookups;
    Tessik::String m_MarkerFolder;
};

}

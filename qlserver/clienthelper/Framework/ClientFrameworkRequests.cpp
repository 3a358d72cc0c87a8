// ClientFramework: the request face's common checks, and the requests of the
// index server, the account service and the session service. Requests to the
// index server go to the link, those of the services to their clients.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/Diagnostics/Trace.h"

#include "qlserver/clienthelper/AP/APClient.h"
#include "qlserver/clienthelper/SP/SPClient.h"

namespace QLClientHelper1
{

// The account client stands for a finished setup, because FrameworkClients::Create makes it first
// and Destroy nulls it. A call without it asserts and is then refused.
_bool ClientFramework::RequireInitialized()
{
    if (m_Clients.Account() != _null)
        return _true;
    Tessik::Trace::Assert(L"_null != m_pIAC", TESSIK_WIDEN(__FILE__), __LINE__);
    return _false;
}

// Gate of the request methods: before initialisation it logs the operation's name and the caller
// returns 0 or false without touching the link or the clients, which may still be null.
_bool ClientFramework::Ready(const _char* operation)
{
    if (m_Initialized)
        return _true;
    Log().Log(L"[FRMWK] ERROR %s, Not Initialized", operation);
    return _false;
}

// The 0 returned is the refusal value of the requests, so a caller can return this call directly.
_dword ClientFramework::NoService(const _char* operation, const _char* service)
{
    Log().Log(L"[FRMWK] ERROR %s, No %s Service", operation, service);
    return 0;
}

void ClientFramework::CloseConnection()
{
    Disconnect();
}

void ClientFramework::Disconnect()
{
    // Tests for the account client rather than the initialised flag that Ready uses, and asserts
    // instead of logging.
    if (!RequireInitialized())
        return;
    // Cleared first, so that the first server list of the next connection reports the login again.
    m_LobbyReady = _false;
    m_pLink->Disconnect();
    // The clients must forget their servers, which belonged to the closed connection;
    // OnServerListChanged assigns new ones.
    ClearClientServers();
}

_dword ClientFramework::Validate(const _char* userName, const _char* password)
{
    if (!Ready(L"Validate"))
        return 0;
    m_Clients.Account()->Validate(userName, password);
    // Here and in the similar requests below, 1 means only that the request was handed on, not
    // that it succeeded.
    return 1;
}

_dword ClientFramework::RegisterUserAccount(_dword context, const void* account)
{
    if (!Ready(L"RegisterUserAccount"))
        return 0;
    // The untyped pointer is cast unchecked, so the caller must pass an AccountRecord.
    m_Clients.Account()->RegisterUserAccount(context, static_cast<const AccountRecord*>(account));
    return 1;
}

_dword ClientFramework::Reserved5()
{
    // The answer is 0 either way; Ready is called only for its log line.
    Ready(L"Reserved5");
    return 0;
}

_dword ClientFramework::ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                                       const _char* newPassword)
{
    if (!Ready(L"ChangePassword"))
        return 0;
    m_Clients.Account()->ChangePassword(context, userName, oldPassword, newPassword);
    return 1;
}

_dword ClientFramework::ModifyMoney(_dword context, _byte type, _dword value, const _char* description)
{
    if (!Ready(L"ModifyMoney"))
        return 0;
    m_Clients.Account()->ModifyMoney(context, type, value, description);
    return 1;
}

_bool ClientFramework::SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    if (!Ready(L"SendClientInfo"))
        return _false;
    // Returns the link's own answer, so false can mean not initialised or refused by the link.
    return m_pLink->SendClientInfo(appA, appB, subA, subB, language);
}

_dword ClientFramework::QueryISList(_dword kind)
{
    if (!Ready(L"QueryISList"))
        return 0;
    m_pLink->QueryISList(kind);
    return 1;
}

_dword ClientFramework::QueryFSList(_dword value)
{
    if (!Ready(L"QueryFSList"))
        return 0;
    m_pLink->QueryFSList(value);
    return 1;
}

_dword ClientFramework::QueryAvailableVersion(_dword value)
{
    if (!Ready(L"QueryAvailableVersion"))
        return 0;
    m_pLink->QueryAvailableVersion(value);
    return 1;
}

_dword ClientFramework::QuerySysInfo(_dword value)
{
    if (!Ready(L"QuerySysInfo"))
        return 0;
    m_pLink->QuerySysInfo(value);
    return 1;
}

_bool ClientFramework::ReportText(const Tessik::String& text)
{
    if (!Ready(L"ReportText"))
        return _false;
    return m_pLink->ReportText(text);
}

// The second parameter is ignored; context and the record are what reach the account client.
_dword ClientFramework::ModifyUserInfo(_dword context, _dword, const void* account)
{
    if (!Ready(L"ModifyUserInfo"))
        return 0;
    m_Clients.Account()->ModifyUserInfo(context, static_cast<const AccountRecord*>(account));
    return 1;
}

// The session service's slot 0, which these lead to, sends nothing.
_dword ClientFramework::QueryAccountInfo(_dword, _dword)
{
    // The 1 tells only that the framework is initialised; neither parameter is used.
    return Ready(L"QueryAccountInfo") ? 1 : 0;
}

_dword ClientFramework::QueryUserAccountInfo(_dword, _dword, _dword, _dword, _dword)
{
    Ready(L"QueryUserAccountInfo");
    return 0;
}

_dword ClientFramework::QueryAccountName(_dword context, _dword count, const _dword* ids)
{
    if (!Ready(L"QueryAccountName"))
        return 0;
    // Unlike the requests that answer a fixed 1, this returns the account client's own value, so a
    // 0 may come from there too.
    return m_Clients.Account()->QueryAccountName(context, count, ids);
}

_dword ClientFramework::QueryOnlineUserName(_dword context, _dword count, const _dword* ids)
{
    if (!Ready(L"QueryOnlineUserName"))
        return 0;
    // Goes to the session client, not to the account client that resolves names in
    // QueryAccountName.
    return m_Clients.Session()->QueryOnlineUserName(context, count, ids);
}

_dword ClientFramework::Reserved24(_dword, _dword, _dword, _dword, _dword)
{
    Ready(L"Reserved24");
    return 0;
}

}

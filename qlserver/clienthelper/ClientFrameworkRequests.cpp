// ClientFramework: the request face. Requests to the index server go to the
// link and those of the account service to its client; requests of the chat
// service, whose client is not part of this framework, are refused with an
// error line.
#include "ClientFramework.h"

#include "Common/Trace.h"

#include "APClient.h"
#include "ServiceNames.h"

namespace QLClientHelper1
{

namespace
{

// Hands each request on and reports mostly that it was handed on: the account calls and the
// index-server queries return a fixed 1, so success or failure has to come back another way.
// SendClientInfo and ReportText instead return the link's own result, and ClearPendingRooms
// returns the 0 of NoService. The forwards use m_pLink and m_pAPClient without a test of their
// own, so both must be set before the calls; Disconnect alone goes through RequireInitialized
// first.
enum
{
    _PROTO_CHAT = 6,
};

}

_bool ClientFramework::RequireInitialized()
{
    // The flag decides, although the assertion's text names a pointer. Assert is reached only
    // after the test has failed, and the false behind it makes the caller stop if Assert returns.
    if (m_Initialized)
        return _true;
    Tessik::Trace::Assert(L"_null != m_pIAC", TESSIK_WIDEN(__FILE__), __LINE__);
    return _false;
}

void ClientFramework::CloseConnection()
{
    Disconnect();
}

void ClientFramework::Disconnect()
{
    if (!RequireInitialized())
        return;
    // Cleared before the link goes down, so that code running during the link's Disconnect already
    // finds the lobby not ready.
    m_LobbyReady = _false;
    m_pLink->Disconnect();
    ClearClientServers();
}

_dword ClientFramework::NoService(const _char* operation, _dword protoType)
{
    Log().Log(L"[FRMWK] ERROR %s, No %s Service", operation, GetProtoTypeName(protoType));
    return 0;
}

_dword ClientFramework::Validate(const _char* userName, const _char* password)
{
    m_pAPClient->Validate(userName, password);
    return 1;
}

_dword ClientFramework::RegisterUserAccount(_dword context, const void* account)
{
    m_pAPClient->RegisterUserAccount(context, static_cast<const AccountRecord*>(account));
    return 1;
}

_dword ClientFramework::ClearPendingRooms()
{
    return NoService(L"ClearPendingRooms", _PROTO_CHAT);
}

_dword ClientFramework::ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                                       const _char* newPassword)
{
    m_pAPClient->ChangePassword(context, userName, oldPassword, newPassword);
    return 1;
}

_dword ClientFramework::ModifyMoney(_dword context, _byte type, _dword value, const _char* description)
{
    m_pAPClient->ModifyMoney(context, type, value, description);
    return 1;
}

_bool ClientFramework::SendClientInfo(_word appA, _word appB, _word subA, _word subB, _word language)
{
    return m_pLink->SendClientInfo(appA, appB, subA, subB, language);
}

_dword ClientFramework::QueryISList(_dword kind)
{
    m_pLink->QueryISList(kind);
    return 1;
}

_dword ClientFramework::QueryFSList(_dword value)
{
    m_pLink->QueryFSList(value);
    return 1;
}

_dword ClientFramework::QueryAvailableVersion(_dword value)
{
    m_pLink->QueryAvailableVersion(value);
    return 1;
}

_dword ClientFramework::QuerySysInfo(_dword value)
{
    m_pLink->QuerySysInfo(value);
    return 1;
}

_bool ClientFramework::ReportText(const Tessik::String& text)
{
    return m_pLink->ReportText(text);
}

}

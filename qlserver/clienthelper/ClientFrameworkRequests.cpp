// ClientFramework: the request face. Requests to the index server go to the
// link; requests of the account and chat services, whose clients are not
// part of this framework, are refused with an error line.
#include "ClientFramework.h"

#include "Common/Trace.h"

#include "BaseClient.h"
#include "ServiceNames.h"

namespace QLClientHelper1
{

namespace
{

enum
{
    _PROTO_ACCOUNT = 4,
    _PROTO_CHAT = 6,
};

}

_bool ClientFramework::RequireInitialized()
{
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
    m_LobbyReady = _false;
    m_pLink->Disconnect();
    ClearClientServers();
}

_dword ClientFramework::NoService(const _char* operation, _dword protoType)
{
    Log().Log(L"[FRMWK] ERROR %s, No %s Service", operation, GetProtoTypeName(protoType));
    return 0;
}

_dword ClientFramework::Validate(const _char*, const _char*)
{
    return NoService(L"Validate", _PROTO_ACCOUNT);
}

_dword ClientFramework::RegisterUserAccount(_dword, const void*)
{
    return NoService(L"RegisterUserAccount", _PROTO_ACCOUNT);
}

_dword ClientFramework::ClearPendingRooms()
{
    return NoService(L"ClearPendingRooms", _PROTO_CHAT);
}

_dword ClientFramework::ChangePassword(_dword, const _char*, const _char*, const _char*)
{
    return NoService(L"ChangePassword", _PROTO_ACCOUNT);
}

_dword ClientFramework::ModifyMoney(_dword, _byte, _dword, const _char*)
{
    return NoService(L"ModifyMoney", _PROTO_ACCOUNT);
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

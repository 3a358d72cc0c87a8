// APClient: the login request, its password field and its time-out.
#include "qlserver/clienthelper/AP/APClient.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

void APClient::FillPasswordField(const _char* password, _byte (&field)[ACCOUNT_PASSWORD_FIELD])
{
    // The marker is looked up on each call, so a folder set through SetMarkerFolder counts from
    // the next login on.
    if (HasRegionalMarker(m_MarkerFolder))
        RegionalPassword(password, _REGIONAL_PASSWORD_KEY, field);
    else
        DigestPassword(password, field);
}

void APClient::Validate(const _char* userName, const _char* password)
{
    if (userName == _null)
        Tessik::Trace::Assert(L"UserName", TESSIK_WIDEN(__FILE__), __LINE__);
    if (password == _null)
        Tessik::Trace::Assert(L"Password", TESSIK_WIDEN(__FILE__), __LINE__);
    // Asked again after the asserts, so that a null argument ends the call even when Assert
    // returns.
    if (userName == _null || password == _null)
        return;
    APValidateRequest request = APValidateRequest();
    request.m_Header.m_Operation = AP_OP_VALIDATE;
    request.m_Header.m_Version = AP_MESSAGE_VERSION;
    CopyToField(userName, request.m_UserName, AP_NAME_CHARACTERS);
    FillPasswordField(password, request.m_Password);
    m_UserName = userName;
    const _dword serial = m_pFramework->NextRequestSerial();
    // The serial is passed separately, since the request's context is still 0 at this point and is
    // filled in only below.
    m_pFramework->GetTimeOutManager().Add(&request, sizeof(request), serial, TimeOutManager::_TYPE_LOGIN,
                                          m_pFramework->GetTimeOut());
    request.m_Header.m_Context = serial;
    // Set before sending, so the framework already knows the serial when an answer to it arrives.
    m_pFramework->SetPendingSessionSerial(serial);
    SendDataToServer(_SERVER_TYPE, &request, sizeof(request), L"Validate UserName: %s", m_UserName.Text());
    // Clears the password field from the stack; this has to stay behind the send, which still
    // reads the request.
    Tessik::Memory::MemSet(&request, 0, sizeof(request));
}

}

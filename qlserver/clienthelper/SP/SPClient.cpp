// SPClient: the session answer that finishes the login, the online names
// and their request.
#include "qlserver/clienthelper/SP/SPClient.h"

#include "qlserver/clienthelper/AP/AccountMessages.h"
#include "qlserver/clienthelper/AP/AccountNameList.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

// Picks the handler by the first byte, the operation. The sizes are not checked here: each handler
// tests the length before it reads further.
void SPClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    // An empty message has no operation byte to read and is dropped without a log line.
    if (length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    switch (message[0])
    {
    case SP_OP_CREATE_SESSION_ANSWER: HandleOnCreateSession(sender, message, length); break;
    case SP_OP_CONFIG_SESSION_ANSWER: HandleOnConfigSession(message, length); break;
    case SP_OP_NAMES: HandleOnQueryUserName(sender, message, length); break;
    default: LogUnknownOperation(message[0]); break;
    }
}

// The login's pending time-out ends here, and with a session that is up
// every other login's as well; a later or repeated answer finds none and is
// reported all the same.
void SPClient::HandleOnCreateSession(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    SPCreateSessionAnswer answer;
    if (!CheckLength(sizeof(answer), length, L"HandleOnCreateSession", L"SP_CreateSession_Res"))
        return;
    ReadFixedPart(data, length, answer);
    // The login is matched by the serial the framework kept, not by the context that arrived, so
    // the header must be overwritten before TakeBySerial receives it.
    answer.m_Header.m_Context = m_pFramework->GetPendingSessionSerial();
    m_pFramework->GetTimeOutManager().TakeBySerial(&answer);
    _char text[QLFC::QLUID_TEXT_SIZE];
    LogRecv(answer.m_Result, sender, L"On Create Session, QLUID: %s", QLFC::FormatQLUID(answer.m_User, text));
    // Both names are stored whatever the result; the session identity below is set only for
    // _RESULT_SESSION_CREATED.
    m_pFramework->SetSessionName(FieldText(answer.m_SessionName, _SESSION_NAME_KEPT));
    m_pFramework->SetUserName(FieldText(answer.m_AccountName, _ACCOUNT_NAME_KEPT));
    if (answer.m_Result == _RESULT_SESSION_CREATED)
    {
        m_pFramework->GetTimeOutManager().RemoveLogins();
        m_pFramework->SetSession(answer.m_SessionUserID, answer.m_User);
    }
    // Told last, so the framework already holds the names and the session when the UI reacts.
    if (m_pUI != _null)
        m_pUI->OnCreateSessionResult(answer.m_Result);
}

void SPClient::HandleOnConfigSession(const _byte*, _dword length)
{
    // Only the length is checked; the content is not used, so the result of the check changes
    // nothing here.
    CheckLength(SP_CONFIG_SESSION_SIZE, length, L"HandleOnConfigSession", L"SP_ConfigSession_Res");
}

void SPClient::HandleOnQueryUserName(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    // The expected length is computed from the message itself and must match before
    // ReadNamesAnswer walks the entries.
    if (!CheckLength(NamesAnswerLength(data, length), length, L"HandleOnQueryUserName", L"SP_QueryUserName_Res"))
        return;
    AccountNamesAnswer answer = AccountNamesAnswer();
    Tessik::Array<AccountNameEntry> names;
    ReadNamesAnswer(data, length, answer, names);
    for (_dword i = 0; i < names.Number(); i++)
    {
        // The name goes in before the refresh, so that the buddy list is refreshed with the new
        // name known. Answers with another context only fill the account names.
        m_pFramework->AddAccountName(names[i]);
        if (answer.m_Header.m_Context == _CONTEXT_BUDDY_NAMES)
            m_pFramework->RefreshBuddyNames(names[i].m_AccountID);
    }
    LogRecvNoResult(sender, L"Online UserNameRecv, Number: %d", answer.m_Count);
    // names is a local array, so the pointer is valid only during this call and the UI must copy
    // what it wants to keep.
    if (m_pUI != _null)
        m_pUI->OnOnlineUserNameRecv(answer.m_Header.m_Context, &names);
}

void SPClient::QueryAccountInfo(_dword context, const QLFC::QLUID* user)
{
    // Reserved0 has an empty body here, so the log line is the only effect; a null user is logged
    // as id 0.
    Reserved0(context, user, 4, 1, QLFC::QLUID());
    LogInfo(L"Query Account Info, AccoutID: %d", user != _null ? user->m_Field2 : 0);
}

_bool SPClient::QueryOnlineUserName(_dword context, _dword count, const _dword* ids)
{
    // A null list is accepted only with a count of 0, and a request without ids is then still
    // built and sent.
    if (count != 0 && ids == _null)
        return _false;
    // The size and the filling below must use the same count, since the buffer is requested for
    // exactly this size.
    const _dword size = IDsRequestSize(count);
    _byte* buffer = GetSendBuffer(size);
    if (buffer == _null)
        return _false;
    FillIDsRequest(buffer, SP_OP_QUERY_NAMES, context, count, ids);
    return SendPacket(buffer, size, L"Query Online UserName: Number: %d", count);
}

}

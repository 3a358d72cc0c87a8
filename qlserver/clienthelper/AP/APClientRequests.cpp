// APClient: the requests other than the login, each relayed to the account
// servers with its send line.
#include "qlserver/clienthelper/AP/APClient.h"

#include "Source/Common/Diagnostics/Trace.h"
#include "Source/Common/Memory/Memory.h"
#include "Source/Common/Text/StringFormatter.h"

#include "qlserver/clienthelper/AP/AccountNameList.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <stdarg.h>

namespace QLClientHelper1
{

namespace
{

_bool ArgumentGiven(const void* argument, const _char* expression)
{
    if (argument != _null)
        return _true;
    // The file and line reported are those of this helper, so the expression text is what tells
    // which argument was null.
    Tessik::Trace::Assert(expression, TESSIK_WIDEN(__FILE__), __LINE__);
    return _false;
}

}

_bool APClient::SendRecord(_byte op, _dword context, const AccountRecord& record, const _char* format, ...)
{
    APRecordRequest request;
    FillHeader(request.m_Header, op, AP_MESSAGE_VERSION, context);
    request.m_Mark = AP_RECORD_MARK;
    request.m_Record = record;
    // The line is formatted here and passed on through "%s". A percent sign in a login name is
    // then plain text and is not taken as a format on the second pass.
    _char text[_TEXT_SIZE];
    va_list arguments;
    va_start(arguments, format);
    Tessik::StringFormatter::FormatBufferV(text, _TEXT_SIZE, format, arguments);
    va_end(arguments);
    return SendDataToServer(_SERVER_TYPE, &request, sizeof(request), L"%s", text);
}

_bool APClient::RegisterUserAccount(_dword context, const AccountRecord* record)
{
    if (!ArgumentGiven(record, L"record"))
        return _false;
    // Reads the name within the limits of its field, to give the log line a proper string.
    const Tessik::String loginName = FieldText(record->m_LoginName, ACCOUNT_LOGIN_NAME_CHARACTERS);
    return SendRecord(AP_OP_REGISTER, context, *record, L"RegisterUserAccount, LoginName: %s", loginName.Text());
}

_bool APClient::ModifyUserInfo(_dword context, const AccountRecord* record)
{
    if (!ArgumentGiven(record, L"record"))
        return _false;
    const Tessik::String loginName = FieldText(record->m_LoginName, ACCOUNT_LOGIN_NAME_CHARACTERS);
    return SendRecord(AP_OP_MODIFY_INFO, context, *record, L"Modify User Account, AccoutID: %d, LoginName: %s",
                      record->m_AccountID, loginName.Text());
}

_bool APClient::ChangePassword(_dword context, const _char* userName, const _char* oldPassword,
                               const _char* newPassword)
{
    // The checks stop at the first null, so a call with several nulls asserts once.
    if (!ArgumentGiven(userName, L"UserName") || !ArgumentGiven(oldPassword, L"OldPassword") ||
        !ArgumentGiven(newPassword, L"NewPassword"))
        return _false;
    APChangePasswordRequest request = APChangePasswordRequest();
    FillHeader(request.m_Header, AP_OP_CHANGE_PASSWORD, AP_MESSAGE_VERSION, context);
    CopyToField(userName, request.m_UserName, AP_NAME_CHARACTERS);
    DigestPassword(oldPassword, request.m_OldDigest);
    DigestPassword(newPassword, request.m_NewDigest);
    // The result is kept so that the request can be cleared before returning. The send line names
    // neither the user nor the passwords.
    const _bool sent = SendDataToServer(_SERVER_TYPE, &request, sizeof(request), L"ChangePassword");
    // Removes both digests from the stack once they are sent.
    Tessik::Memory::MemSet(&request, 0, sizeof(request));
    return sent;
}

_bool APClient::ModifyMoney(_dword context, _byte type, _dword value, const _char* description)
{
    if (!ArgumentGiven(description, L"Desc"))
        return _false;
    // Cuts the text to the limit, which also keeps the count within the single byte that m_Count
    // has for it.
    const _dword count = Tessik::StringQuery::LengthWithin(description, AP_MONEY_MAX_CHARACTERS);
    // The text travels without a terminator, its length being in m_Count: "abc" adds 6 bytes to
    // the fixed part.
    const _dword size = sizeof(APMoneyRequest) + count * sizeof(_char);
    _byte* buffer = GetSendBuffer(size);
    if (buffer == _null)
        return _false;
    APMoneyRequest request = APMoneyRequest();
    FillHeader(request.m_Header, AP_OP_MODIFY_MONEY, AP_MONEY_MESSAGE_VERSION, context);
    request.m_LocalID = m_pFramework->GetLocalID();
    request.m_Type = type;
    request.m_Value = value;
    request.m_Count = (_byte) count;
    // The fixed part is completed in a local and then copied, so the raw send buffer is only ever
    // written as bytes, with the text directly behind.
    Tessik::Memory::MemCpy(buffer, &request, sizeof(request));
    Tessik::Memory::MemCpy(buffer + sizeof(request), description, count * sizeof(_char));
    // Built from the same count, so the log line shows the text as it was sent, after any cut.
    const Tessik::String sentText(description, count);
    return SendDataToServer(_SERVER_TYPE, buffer, size, L"ModifyMoney, Type: %d, Value: %d, Desc: %s", type, value,
                            sentText.Text());
}

_bool APClient::QueryAccountName(_dword context, _dword count, const _dword* ids)
{
    // With a count of 0 no ids are read, so null is accepted and the empty request is still sent.
    if (count != 0 && !ArgumentGiven(ids, L"ids"))
        return _false;
    const _dword size = IDsRequestSize(count);
    _byte* buffer = GetSendBuffer(size);
    if (buffer == _null)
        return _false;
    // The buffer was requested with the size worked out from the same count, so the two calls must
    // keep using one value.
    FillIDsRequest(buffer, AP_OP_QUERY_NAMES, context, count, ids);
    return SendDataToServer(_SERVER_TYPE, buffer, size, L"QueryAccountName, UserNumber: %d", count);
}

_bool APClient::QueryUserAccountID(_dword context, const _char* accountName)
{
    if (!ArgumentGiven(accountName, L"AccountName"))
        return _false;
    APQueryIDRequest request = APQueryIDRequest();
    FillHeader(request.m_Header, AP_OP_QUERY_ID, AP_MESSAGE_VERSION, context);
    // The field takes a limited number of characters, while the send line below shows the name as
    // the caller gave it.
    CopyToField(accountName, request.m_AccountName, AP_NAME_CHARACTERS);
    return SendDataToServer(_SERVER_TYPE, &request, sizeof(request), L"QueryUserAccountID: %s", accountName);
}

_bool APClient::QueryAccountIDWithCallback(const _char* accountName, _dword value, AccountIDCallback callback)
{
    if (!ArgumentGiven(accountName, L"AccountName"))
        return _false;
    // This serial travels as the request's context. The answer brings it back, and
    // ResolvePendingLookup finds the entry by it.
    const _dword serial = m_pFramework->NextRequestSerial();
    // Keeps its own copy of the name, so the caller's text need not outlive the call. A null
    // callback is allowed: the answer then only removes the entry.
    const PendingLookup lookup = { callback, serial, value, Tessik::String(accountName) };
    // Appended before the request goes out, so the entry is there however soon the answer is
    // handled.
    m_PendingLookups.Append(lookup);
    return QueryUserAccountID(serial, accountName);
}

}

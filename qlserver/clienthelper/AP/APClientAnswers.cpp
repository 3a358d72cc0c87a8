// APClient: the account service's answers, each checked against the length
// its own fields give before it is read.
#include "qlserver/clienthelper/AP/APClient.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/AP/AccountNameList.h"
#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// The count result codes behind the fixed part of an answer.
Tessik::Array<_dword> CodesOf(const _byte* codes, _dword count)
{
    // The caller must have made sure that count codes really lie behind the pointer, as nothing
    // here knows where the message ends.
    Tessik::Array<_dword> list;
    for (_dword i = 0; i < count; i++)
    {
        _dword code = 0;
        // Copied bytewise, since the codes lie inside a raw byte message and need not be aligned
        // for a direct read.
        Tessik::Memory::MemCpy(&code, codes + i * sizeof(_dword), sizeof(code));
        list.Append(code);
    }
    return list;
}

const _dword* FirstCode(const Tessik::Array<_dword>& codes)
{
    // An empty list has no element 0 whose address could be taken. The pointer refers into codes,
    // so it is good only as long as that list lives.
    return codes.Number() != 0 ? &codes[0] : _null;
}

// The length of a validate answer: its fixed part, its text and the text's
// terminator; a text without one cannot give the received length.
_dword ValidateAnswerLength(const _byte* data, _dword length)
{
    const _dword fixed = sizeof(APValidateAnswer) + sizeof(_char);
    // Too short even for the fixed part: the value returned is larger than length, so the caller's
    // comparison must fail.
    if (length < sizeof(APValidateAnswer))
        return fixed;
    // Limits the search for the terminator to the characters that were received.
    const _dword characters = (length - sizeof(APValidateAnswer)) / sizeof(_char);
    const _char* text = reinterpret_cast<const _char*>(data + sizeof(APValidateAnswer));
    // For "abc" with its terminator 8 bytes follow the fixed part: 4 characters are searched, 3
    // are found, and 2 + 6 gives the same 8. Without the terminator only 6 bytes follow, the sum
    // is still 8, and the answer is refused.
    return fixed + Tessik::StringQuery::LengthWithin(text, characters) * sizeof(_char);
}

}

template <typename Answer>
_bool APClient::ReadCodesAnswer(const _byte* data, _dword length, Answer& answer, const _char* function,
                                const _char* packet)
{
    // The count comes from the message only if the fixed part could be read, so the outcome goes
    // into the length calculation along with it. A passed check tells the handlers that m_Count
    // codes of 4 bytes each follow the fixed part.
    const _bool read = ReadFixedPart(data, length, answer);
    return CheckLength(CountedLength(read, sizeof(answer), answer.m_Count, sizeof(_dword)), length, function,
                       packet);
}

void APClient::HandleRegisterRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APRegisterAnswer answer = APRegisterAnswer();
    if (!ReadCodesAnswer(data, length, answer, L"HandleRegisterRes", L"AP_Register_Res"))
        return;
    LogRecvNoResult(sender, L"HandleRegisterRes");
    // The codes begin right behind the fixed part; the length check above covers all of them.
    ReportRegisterResult(answer.m_Header.m_Context, answer, data + sizeof(answer));
}

void APClient::ReportRegisterResult(_dword context, const APRegisterAnswer& answer, const _byte* codes)
{
    // Starts zeroed, so names and codes that are not filled below stay empty.
    RegisterResult result = RegisterResult();
    for (_dword i = 0; i < ACCOUNT_RECOMMENDED_NAMES; i++)
    {
        result.m_RecommendedNames[i] = FieldText(answer.m_Names[i], AP_RECOMMENDED_NAME_CHARACTERS - 1);
        // The first empty name ends the list; names after a gap are not read.
        if (result.m_RecommendedNames[i].Length() == 0)
            break;
        LogInfo(L"Recommend user name: %s", result.m_RecommendedNames[i].Text());
    }
    const _dword most = ACCOUNT_REGISTER_CODES;
    // The server may send more codes than the result has room for. The surplus is dropped here,
    // before the copy, so the loop below stays inside m_Codes.
    result.m_CodeCount = answer.m_Count < most ? answer.m_Count : most;
    const Tessik::Array<_dword> kept = CodesOf(codes, result.m_CodeCount);
    for (_dword i = 0; i < kept.Number(); i++)
    {
        result.m_Codes[i] = kept[i];
        LogInfo(L"Error Info: %s(%d)", ResultText(kept[i]).Text(), kept[i]);
    }
    // result is a local of this call, so the pointer is good only until OnRegisterRes returns.
    if (m_pUI != _null)
        m_pUI->OnRegisterRes(context, &result);
}

void APClient::HandleValidateRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APValidateAnswer answer = APValidateAnswer();
    // The text behind the fixed part matters only for this check; it is neither stored nor logged.
    if (!CheckLength(ValidateAnswerLength(data, length), length, L"HandleValidateRes", L"AP_Validate_Res"))
        return;
    ReadFixedPart(data, length, answer);
    // The outcome is only logged here; no host callback is made for this answer.
    LogRecv(answer.m_Result, sender, L"HandleValidateRes, AccountID: %d", answer.m_AccountID);
}

void APClient::HandleModifyUserInfoRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APModifyInfoAnswer answer = APModifyInfoAnswer();
    if (!ReadCodesAnswer(data, length, answer, L"HandleModifyUserInfoRes", L"AP_ModifyInfo_Res"))
        return;
    LogRecv(answer.m_Result, sender, L"HandleModifyUserInfoRes, ErrorNum: %d", answer.m_Count);
    // Holds the codes while the host is called. With a count of 0 the host gets a null pointer, so
    // it must look at the count first.
    const Tessik::Array<_dword> codes = CodesOf(data + sizeof(answer), answer.m_Count);
    if (m_pUI != _null)
        m_pUI->OnModifyUserInfoRes(answer.m_Header.m_Context, answer.m_Count, FirstCode(codes));
}

void APClient::HandleModifyPasswordRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APChangePasswordAnswer answer = APChangePasswordAnswer();
    if (!ReadCodesAnswer(data, length, answer, L"HandleModifyPasswordRes", L"AP_ModifyPassword_Res"))
        return;
    LogRecvNoResult(sender, L"HandleModifyPasswordRes, ErrorNum: %d", answer.m_Count);
    // As with the account information, the pointer given to the host ends with this list.
    const Tessik::Array<_dword> codes = CodesOf(data + sizeof(answer), answer.m_Count);
    if (m_pUI != _null)
        m_pUI->OnModifyPasswordRes(answer.m_Header.m_Context, answer.m_Count, FirstCode(codes));
}

void APClient::HandleModifyMoneyRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APMoneyAnswer answer = APMoneyAnswer();
    if (!CheckLength(sizeof(answer), length, L"HandleModifyMoneyRes", L"AP_ExecuteMoney_Res"))
        return;
    // Comes after the exact length check, so the whole answer is there to be read.
    ReadFixedPart(data, length, answer);
    LogRecv(answer.m_Result, sender, L"HandleModifyMoneyRes, Type: %d, CurrentNum: %d", answer.m_Type,
            answer.m_Amount);
    if (m_pUI != _null)
        m_pUI->OnModifyMoneyRes(answer.m_Header.m_Context, answer.m_Result, answer.m_Type, answer.m_Amount);
}

void APClient::HandleUserNameRecv(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    if (!CheckLength(NamesAnswerLength(data, length), length, L"HandleUserNameRecv", L"AP_QueryUserName_Res"))
        return;
    AccountNamesAnswer answer = AccountNamesAnswer();
    Tessik::Array<AccountNameEntry> names;
    // Relies on the length check above, which was worked out from the same data, to keep the
    // entries inside the message.
    ReadNamesAnswer(data, length, answer, names);
    LogRecvNoResult(sender, L"AcountNameRecv, Number: %d", answer.m_Count);
    for (_dword i = 0; i < names.Number(); i++)
    {
        LogInfo(L"UserID: %d, UserName: %s", names[i].m_AccountID, names[i].m_AccountName.Text());
        // Each name is handed over before the buddy refresh for the same account, so the refresh
        // does not run ahead of it.
        m_pFramework->AddAccountName(names[i]);
        if (answer.m_Header.m_Context == _CONTEXT_BUDDY_NAMES)
            m_pFramework->RefreshBuddyNames(names[i].m_AccountID);
    }
    // Called once, after the framework has been given every name in the answer; the list is a
    // local and ends with this call.
    if (m_pUI != _null)
        m_pUI->OnAccountNameRecv(answer.m_Header.m_Context, &names);
}

void APClient::HandleUserAccountIDRecv(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    APIDAnswer answer = APIDAnswer();
    if (!CheckLength(sizeof(answer), length, L"HandleUserAccountIDRecv", L"AP_QueryAccountID_Res"))
        return;
    ReadFixedPart(data, length, answer);
    const Tessik::String name = FieldText(answer.m_AccountName, AP_NAME_CHARACTERS);
    LogRecvNoResult(sender, L"OnUserAccountIDRecv, %s, %d", name.Text(), answer.m_AccountID);
    // Context 4 is reported twice, first to the host and then to the framework below; context 3
    // goes to the framework alone.
    if (answer.m_Header.m_Context == _CONTEXT_ADD_BY_NAME && m_pUI != _null)
        m_pUI->OnUserAccountIDRecv(answer.m_Header.m_Context, answer.m_AccountID, name.Text());
    if (answer.m_Header.m_Context == _CONTEXT_SEND_BY_NAME || answer.m_Header.m_Context == _CONTEXT_ADD_BY_NAME)
        m_pFramework->OnAccountIDResolved(answer.m_Header.m_Context, name.Text(), answer.m_AccountID);
    // The context doubles as the request serial for lookups with a callback. An answer that
    // matches no pending serial changes nothing.
    ResolvePendingLookup(answer.m_Header.m_Context, name.Text(), answer.m_AccountID);
}

void APClient::ResolvePendingLookup(_dword serial, const _char* name, _dword accountID)
{
    for (_dword i = 0; i < m_PendingLookups.Number(); i++)
    {
        if (m_PendingLookups[i].m_Serial != serial)
            continue;
        // Copied out because Remove takes the element away. Removing it before the callback also
        // means that a callback which starts another lookup appends to a list that no longer holds
        // this one.
        const PendingLookup lookup = m_PendingLookups[i];
        m_PendingLookups.Remove(i);
        if (lookup.m_Callback != _null)
            lookup.m_Callback(name, accountID, lookup.m_Value);
        // Stops at the first match: one answer settles one lookup, and the indices have shifted
        // after the removal.
        return;
    }
}

}

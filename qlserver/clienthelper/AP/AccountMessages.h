// The messages of the account protocol (AP) and the session protocol (SP)
// as they travel: packed, little-endian, each behind the 8-byte service
// header. Requests are filled in place; an answer is read only after its
// length has been checked.
#pragma once

#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"

#include "qlserver/clienthelper/AP/AccountRecords.h"
#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

// Operations of the account protocol.
enum
{
    AP_OP_REGISTER = 1,
    AP_OP_REGISTER_ANSWER = 2,
    AP_OP_VALIDATE = 3,
    AP_OP_VALIDATE_ANSWER = 4,
    AP_OP_MODIFY_INFO = 5,
    AP_OP_MODIFY_INFO_ANSWER = 6,
    AP_OP_CHANGE_PASSWORD = 7,
    AP_OP_CHANGE_PASSWORD_ANSWER = 8,
    AP_OP_MODIFY_MONEY = 10,
    AP_OP_MODIFY_MONEY_ANSWER = 11,
    AP_OP_QUERY_NAMES = 14,
    AP_OP_NAMES = 15,
    AP_OP_QUERY_ID = 16,
    AP_OP_ID = 17,
};

// Operations of the session protocol.
enum
{
    SP_OP_CREATE_SESSION_ANSWER = 2,
    SP_OP_CONFIG_SESSION_ANSWER = 11,
    SP_OP_QUERY_NAMES = 13,
    SP_OP_NAMES = 14,
};

// Values inside the messages.
enum
{
    AP_MESSAGE_VERSION = 1,
    AP_MONEY_MESSAGE_VERSION = 3,
    AP_RECORD_MARK = 1,
    AP_NAME_CHARACTERS = 16,
    AP_PASSWORD_FIELD = 16,
    AP_RECOMMENDED_NAME_CHARACTERS = 20,
    AP_MONEY_MAX_CHARACTERS = 255,
    SP_CONFIG_SESSION_SIZE = 36,
    SP_SESSION_NAME_CHARACTERS = 32,
};

#pragma pack(push, 1)

// Ops 1 and 5: the record behind a mark.
struct APRecordRequest
{
    ServiceHeader m_Header;
    _byte m_Mark;
    AccountRecord m_Record;
};

// Op 3: the login.
struct APValidateRequest
{
    ServiceHeader m_Header;
    _char m_UserName[AP_NAME_CHARACTERS];
    _byte m_Password[AP_PASSWORD_FIELD];
};

// Op 7: the digests of the old and the new password.
struct APChangePasswordRequest
{
    ServiceHeader m_Header;
    _char m_UserName[AP_NAME_CHARACTERS];
    _byte m_OldDigest[AP_PASSWORD_FIELD];
    _byte m_NewDigest[AP_PASSWORD_FIELD];
};

// Op 10, followed by m_Count characters of description.
struct APMoneyRequest
{
    ServiceHeader m_Header;
    _dword m_LocalID;
    _byte m_Type;
    _dword m_Zero1;
    _dword m_Value;
    _dword m_Zero2;
    float m_Float;
    _dword m_Zero3;
    _dword m_Zero4;
    _byte m_Count;
};

// Ops 14 (AP) and 13 (SP), followed by m_Count account ids.
struct AccountIDsRequest
{
    ServiceHeader m_Header;
    _dword m_Count;
};

// Op 16.
struct APQueryIDRequest
{
    ServiceHeader m_Header;
    _char m_AccountName[AP_NAME_CHARACTERS];
};

// Op 2, followed by m_Count result codes.
struct APRegisterAnswer
{
    ServiceHeader m_Header;
    _dword m_Unread;
    _char m_Names[ACCOUNT_RECOMMENDED_NAMES][AP_RECOMMENDED_NAME_CHARACTERS];
    _word m_Count;
};

// Op 4, followed by a NUL-terminated text.
struct APValidateAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _dword m_AccountID;
};

// Op 6, followed by m_Count result codes.
struct APModifyInfoAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    _word m_Count;
};

// Op 8, followed by m_Count result codes.
struct APChangePasswordAnswer
{
    ServiceHeader m_Header;
    _word m_Count;
};

// Op 11.
struct APMoneyAnswer
{
    ServiceHeader m_Header;
    _dword m_Unread1;
    _dword m_Result;
    _byte m_Type;
    _dword m_Amount;
    _dword m_Unread2;
};

// Ops 15 (AP) and 14 (SP), followed by m_Bytes bytes of name entries.
struct AccountNamesAnswer
{
    ServiceHeader m_Header;
    _word m_Count;
    _word m_Bytes;
};

// Op 17.
struct APIDAnswer
{
    ServiceHeader m_Header;
    _char m_AccountName[AP_NAME_CHARACTERS];
    _dword m_AccountID;
};

// SP op 2: the login's session.
struct SPCreateSessionAnswer
{
    ServiceHeader m_Header;
    _dword m_Result;
    QLFC::QLUID m_User;
    _dword m_Unread1;
    _dword m_SessionUserID;
    _byte m_Unread2;
    _char m_SessionName[SP_SESSION_NAME_CHARACTERS];
    _char m_AccountName[AP_NAME_CHARACTERS];
};

#pragma pack(pop)

static_assert(sizeof(APRecordRequest) == 369, "APRecordRequest layout");
static_assert(sizeof(APValidateRequest) == 56 && offsetof(APValidateRequest, m_Password) == 40,
              "APValidateRequest layout");
static_assert(sizeof(APChangePasswordRequest) == 72 && offsetof(APChangePasswordRequest, m_NewDigest) == 56,
              "APChangePasswordRequest layout");
static_assert(sizeof(APMoneyRequest) == 38 && offsetof(APMoneyRequest, m_Value) == 17 &&
                  offsetof(APMoneyRequest, m_Float) == 25 && offsetof(APMoneyRequest, m_Count) == 37,
              "APMoneyRequest layout");
static_assert(sizeof(AccountIDsRequest) == 12, "AccountIDsRequest layout");
static_assert(sizeof(APQueryIDRequest) == 40, "APQueryIDRequest layout");
static_assert(sizeof(APRegisterAnswer) == 214 && offsetof(APRegisterAnswer, m_Names) == 12 &&
                  offsetof(APRegisterAnswer, m_Count) == 212,
              "APRegisterAnswer layout");
static_assert(sizeof(APValidateAnswer) == 16, "APValidateAnswer layout");
static_assert(sizeof(APModifyInfoAnswer) == 14, "APModifyInfoAnswer layout");
static_assert(sizeof(APChangePasswordAnswer) == 10, "APChangePasswordAnswer layout");
static_assert(sizeof(APMoneyAnswer) == 25 && offsetof(APMoneyAnswer, m_Amount) == 17, "APMoneyAnswer layout");
static_assert(sizeof(AccountNamesAnswer) == 12, "AccountNamesAnswer layout");
static_assert(sizeof(APIDAnswer) == 44 && offsetof(APIDAnswer, m_AccountID) == 40, "APIDAnswer layout");
static_assert(sizeof(SPCreateSessionAnswer) == 136 && offsetof(SPCreateSessionAnswer, m_SessionUserID) == 35 &&
                  offsetof(SPCreateSessionAnswer, m_SessionName) == 40 &&
                  offsetof(SPCreateSessionAnswer, m_AccountName) == 104,
              "SPCreateSessionAnswer layout");

}

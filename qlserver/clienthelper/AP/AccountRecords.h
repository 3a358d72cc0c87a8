// The records of the account service that the framework and its user share:
// the account record (packed, as it travels inside the register and modify
// requests), one entry of the account-name lists and the register answer as
// the user gets them (texts as engine strings).
#pragma once

#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    // Recommended names and result codes a register answer keeps.
    ACCOUNT_RECOMMENDED_NAMES = 5,
    ACCOUNT_REGISTER_CODES = 20,
    ACCOUNT_LOGIN_NAME_CHARACTERS = 27,
};

#pragma pack(push, 1)

// An account as the user fills it; the client copies it unchanged into the
// register and modify requests. Beyond the account id and the login name the
// account servers give the fields their meaning. Texts are UTF-16, NUL-
// terminated when shorter than their field; an empty record is all zero.
struct AccountRecord
{
    _dword m_AccountID;
    _char m_LoginName[ACCOUNT_LOGIN_NAME_CHARACTERS];
    _char m_Text1[35];
    _char m_Text2[19];
    _dword m_Value1;
    _char m_Text3[35];
    _byte m_Byte1;
    _word m_Word1;
    _byte m_Byte2;
    _byte m_Byte3;
    _char m_Text4[55];
    _byte m_Byte4;
    _dword m_Value2;
};

#pragma pack(pop)

static_assert(sizeof(AccountRecord) == 360, "AccountRecord size");
static_assert(offsetof(AccountRecord, m_LoginName) == 4 && offsetof(AccountRecord, m_Text1) == 58 &&
                  offsetof(AccountRecord, m_Text2) == 128 && offsetof(AccountRecord, m_Value1) == 166 &&
                  offsetof(AccountRecord, m_Text3) == 170 && offsetof(AccountRecord, m_Byte1) == 240 &&
                  offsetof(AccountRecord, m_Word1) == 241 && offsetof(AccountRecord, m_Byte2) == 243 &&
                  offsetof(AccountRecord, m_Byte3) == 244 && offsetof(AccountRecord, m_Text4) == 245 &&
                  offsetof(AccountRecord, m_Byte4) == 355 && offsetof(AccountRecord, m_Value2) == 356,
              "AccountRecord layout");

// One account of a name list (and of the framework's account-name cache).
struct AccountNameEntry
{
    _dword m_AccountID;
    Tessik::String m_AccountName;
    Tessik::String m_NickName;
    _dword m_NameValue;
};

// What a register answer reports: the names the account server recommends
// (empty ones after the last) and its result codes.
struct RegisterResult
{
    Tessik::String m_RecommendedNames[ACCOUNT_RECOMMENDED_NAMES];
    _dword m_CodeCount;
    _dword m_Codes[ACCOUNT_REGISTER_CODES];
};

}

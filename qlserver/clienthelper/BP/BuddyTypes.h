// The buddy service's records as the user sees them: one entry of the buddy
// list (a buddy or a black-list entry) and one stored message's header.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

namespace QLClientHelper1
{

struct BuddyInfo
{
    enum : _dword
    {
        _TYPE_BLACK_LIST = 4,
        _STATUS_HIDDEN = 0x1,
        _STATUS_ADMIN_HIDDEN = 0x4,
    };

    BuddyInfo() : m_BuddyID(0), m_AccountName(), m_NickName(), m_NameValue(0), m_EntryType(0), m_Status(0), m_Buffer(20, 10) {}

    _dword m_BuddyID;
    Tessik::String m_AccountName;
    Tessik::String m_NickName;
    _dword m_NameValue;
    _dword m_EntryType;
    _dword m_Status;
    Tessik::Array<_byte> m_Buffer;
};

struct BuddyMessageHeader
{
    _dword m_MessageID;
    _dword m_Value1;
    _dword m_Value2;
    _dword m_Time;
    _dword m_Type;
    _dword m_Value3;
    _dword m_Value4;
    Tessik::String m_Title;
};

}

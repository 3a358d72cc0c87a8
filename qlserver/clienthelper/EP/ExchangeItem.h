// QLClientHelper1::ExchangeItem: an item of the exchange as the user sees it,
// and the reader of its wire form (the item entry), which the exchange's
// answers and the buddy service's stored messages carry.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Source/Common/Text/String.h"

#include <stddef.h>

namespace QLClientHelper1
{

// Where the fields of an item entry and of a unit entry lie, from the
// entry's start; their arrays' data follows the fixed part.
enum : _dword
{
    EP_ITEM_UNITS = 20,
    EP_ITEM_TEXT1 = 28,
    EP_ITEM_TEXT2 = 36,
    EP_ITEM_USER = 44,
    EP_ITEM_SESSION = 52,
    EP_ITEM_FIXED = 60,
    EP_UNIT_PAIRS = 8,
    EP_UNIT_DATA = 16,
    EP_UNIT_FIXED = 24,
};

struct ExchangeItemPair
{
    _dword m_First;
    _dword m_Second;
};

struct ExchangeItemUnit
{
    ExchangeItemUnit() : m_ValueA(0), m_ValueB(0), m_Pairs(20, 10), m_Data(20, 10) {}

    _dword m_ValueA;
    _dword m_ValueB;
    Tessik::Array<ExchangeItemPair> m_Pairs;
    Tessik::Array<_byte> m_Data;
};

struct ExchangeItem
{
    ExchangeItem() : m_ItemID(0), m_Value1(0), m_Value2(0), m_Value3(0), m_Value4(0), m_Units(20, 10) {}

    _dword m_ItemID;
    _dword m_Value1;
    _dword m_Value2;
    _dword m_Value3;
    _dword m_Value4;
    Tessik::Array<ExchangeItemUnit> m_Units;
    Tessik::String m_Text1;
    Tessik::String m_Text2;
    Tessik::String m_UserName;
    Tessik::String m_SessionName;
};

// The game reads the items it is handed at fixed offsets.
static_assert(sizeof(ExchangeItemUnit) == 56 && sizeof(ExchangeItem) == 92 && offsetof(ExchangeItem, m_Units) == 20 &&
                  offsetof(ExchangeItem, m_Text1) == 44 && offsetof(ExchangeItem, m_SessionName) == 80,
              "ExchangeItem layout");

// The data length of the array of item entries that starts at list and ends
// at end, or -1 when the array or any entry reaches beyond end.
int ItemEntriesLength(const _byte* list, const _byte* end);
// Reads the array of item entries that starts at list and ends at end into
// items; 0 (items left empty) when the array or any entry reaches beyond
// end.
_bool ReadItemEntries(const _byte* list, const _byte* end, Tessik::Array<ExchangeItem>& items);

}

// The item exchange's messages as they travel: packed, little-endian, each
// behind the 8-byte header of the lobby services. The requests' texts and
// entries are in-packet arrays whose elements follow the fixed part.
#pragma once

#include "Common/TessikTypes.h"
#include "Utils/LSArray.h"

#include "qlserver/clienthelper/Service/ServiceHeader.h"

#include <stddef.h>

namespace QLClientHelper1
{

enum
{
    EP_OP_SELL = 1,
    EP_OP_SELL_ANSWER = 2,
    EP_OP_BUY = 3,
    EP_OP_BUY_ANSWER = 4,
    EP_OP_QUERY_ITEM = 5,
    EP_OP_QUERY_ITEM_ANSWER = 6,
    EP_OP_WITHDRAW = 12,
    EP_OP_WITHDRAW_ANSWER = 13,
    EP_OP_CANCEL = 14,
    EP_OP_CANCEL_ANSWER = 15,
    EP_OP_QUERY_POLICY = 16,
    EP_OP_QUERY_POLICY_ANSWER = 17,
    EP_REQUEST_VERSION = 1,
};

#pragma pack(push, 1)

// A purchase or a query filter: three values the game gives meaning to.
struct ExchangeEntry
{
    _dword m_Values[3];
};

typedef QLFC::Utils::LSArray<_byte> EPBytes;
typedef QLFC::Utils::LSArray<_word> EPText;

// Op 1, followed by the user name, the session name and the one item entry.
struct EPSellRequest
{
    ServiceHeader m_Header;
    EPText m_UserName;
    EPText m_SessionName;
    EPBytes m_Items;
};

// Op 3, followed by the user name, session name, message, title and the
// purchase entries, in that order.
struct EPBuyRequest
{
    ServiceHeader m_Header;
    _dword m_GiftTo;
    EPText m_UserName;
    EPText m_SessionName;
    EPText m_Title;
    EPText m_Message;
    QLFC::Utils::LSArray<ExchangeEntry> m_Entries;
};

// Op 5, followed by the filter entries.
struct EPQueryItemRequest
{
    ServiceHeader m_Header;
    _dword m_Offset;
    _dword m_Number;
    QLFC::Utils::LSArray<ExchangeEntry> m_Filters;
};

// Op 12, followed by the pairs.
struct EPWithdrawRequest
{
    ServiceHeader m_Header;
    _dword m_Value1;
    _dword m_Value2;
    _dword m_Money;
    EPBytes m_Pairs;
};

// Op 14.
struct EPCancelRequest
{
    ServiceHeader m_Header;
    _dword m_ItemID;
};

// Ops 2, 15 and 17: two values behind the header.
struct EPTwoValues
{
    ServiceHeader m_Header;
    _dword m_First;
    _dword m_Second;
};

#pragma pack(pop)

static_assert(sizeof(ExchangeEntry) == 12, "ExchangeEntry layout");
static_assert(sizeof(EPSellRequest) == 32 && offsetof(EPSellRequest, m_Items) == 24, "EPSellRequest layout");
static_assert(sizeof(EPBuyRequest) == 52 && offsetof(EPBuyRequest, m_Title) == 28 &&
                  offsetof(EPBuyRequest, m_Entries) == 44,
              "EPBuyRequest layout");
static_assert(sizeof(EPQueryItemRequest) == 24, "EPQueryItemRequest layout");
static_assert(sizeof(EPWithdrawRequest) == 28 && offsetof(EPWithdrawRequest, m_Pairs) == 20,
              "EPWithdrawRequest layout");
static_assert(sizeof(EPCancelRequest) == 12, "EPCancelRequest layout");
static_assert(sizeof(EPTwoValues) == 16, "EPTwoValues layout");

// The fixed parts of the answers, and where their arrays lie.
enum : _dword
{
    EP_BUY_ANSWER_FIXED = 20,
    EP_BUY_ANSWER_FAILED = 12,
    EP_QUERY_ANSWER_FIXED = 24,
    EP_QUERY_ANSWER_ITEMS = 16,
    EP_WITHDRAW_ANSWER_FIXED = 28,
    EP_WITHDRAW_ANSWER_FIRST = 12,
    EP_WITHDRAW_ANSWER_SECOND = 20,
};

}

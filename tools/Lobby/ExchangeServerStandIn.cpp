// ExchangeServerStandIn: the one item, written as an item entry by the
// exchange client's own writer, and the answers that name it.
#include "tools/Lobby/ExchangeServerStandIn.h"

#include "qlserver/clienthelper/EP/ExchangeMessages.h"
#include "qlserver/clienthelper/EP/ExchangeWriter.h"

#include <cstring>

namespace LobbyStandIn
{

namespace
{

using QLClientHelper1::ExchangeItem;
using QLClientHelper1::ExchangeWriter;

enum : _dword
{
    // The type number of the item exchanges (23) above the server number.
    _SERVER_ID = (23u << 16) | 1,
    // The purchase list's count is at 44 and its offset at 48, which makes 52 the smallest size
    // that holds both.
    _BUY_ENTRIES_AT = 44,
    _BUY_FIXED = 52,
};

const wchar_t* const sItemText = L"A blade of the first forge";
const wchar_t* const sSeller = L"stand-in";
const wchar_t* const sSellerSession = L"exchange";

// Built anew for each query from the constants in the header, so the price in m_Value1 and the one
// in the unit's pair stay the same.
ExchangeItem OfferedItem()
{
    ExchangeItem item;
    item.m_ItemID = ExchangeServerStandIn::_ITEM_ID;
    item.m_Value1 = ExchangeServerStandIn::_ITEM_PRICE;
    item.m_Value2 = 1;
    item.m_Text1 = ExchangeServerStandIn::sItemName;
    item.m_Text2 = sItemText;
    QLClientHelper1::ExchangeItemUnit unit;
    unit.m_ValueA = 1;
    unit.m_ValueB = 1;
    unit.m_Pairs.Append(QLClientHelper1::ExchangeItemPair{ 1, ExchangeServerStandIn::_ITEM_PRICE });
    item.m_Units.Append(unit);
    return item;
}

// Gives a zeroed value when the bytes do not reach far enough, so a caller that must tell this
// from a real 0 checks the size first.
template <typename T>
T ReadAt(const Bytes& bytes, size_t offset)
{
    T value = T();
    if (bytes.size() >= offset + sizeof(T))
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The answer's header: op, version 1, the request's context.
Bytes Header(_byte op, const Bytes& request)
{
    Bytes answer(_HEADER_SIZE, '\0');
    answer[0] = (char) op;
    answer[1] = 1;
    std::memcpy(&answer[4], request.data() + 4, 4);
    return answer;
}

void Append(Bytes& bytes, _dword value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
}

Bytes PolicyAnswer(const Bytes& request)
{
    Bytes answer = Header(QLClientHelper1::EP_OP_QUERY_POLICY_ANSWER, request);
    Append(answer, ExchangeServerStandIn::_POLICY_FIRST);
    Append(answer, ExchangeServerStandIn::_POLICY_SECOND);
    return answer;
}

// Reads nothing of the request beyond its header: every query gets the one item.
Bytes QueryAnswer(const Bytes& request)
{
    const ExchangeItem item = OfferedItem();
    const _qword entry = QLClientHelper1::ItemEntryBytes(item, QLClientHelper1::TextArrayBytes(sSeller),
                                                         QLClientHelper1::TextArrayBytes(sSellerSession));
    Bytes answer = Header(QLClientHelper1::EP_OP_QUERY_ITEM_ANSWER, request);
    Append(answer, 1);
    Append(answer, 0);
    // The full size is set before the writer is made, because the writer works on the raw buffer
    // and a later resize could move it. ItemEntryBytes must be given the same item and seller
    // texts as ItemEntry below, or the size would not fit what is written.
    answer.resize(QLClientHelper1::EP_QUERY_ANSWER_FIXED + (size_t) entry);
    ExchangeWriter writer(reinterpret_cast<_byte*>(&answer[0]), (_dword) answer.size(),
                          QLClientHelper1::EP_QUERY_ANSWER_FIXED);
    writer.Array(QLClientHelper1::EP_QUERY_ANSWER_ITEMS, 1, _null, 0);
    writer.ItemEntry(item, sSeller, sSellerSession);
    return answer;
}

// Bought when every purchase entry names the item on offer; the others fail.
Bytes BuyAnswer(const Bytes& request)
{
    const _dword count = ReadAt<_dword>(request, _BUY_ENTRIES_AT);
    const _dword offset = ReadAt<_dword>(request, _BUY_ENTRIES_AT + 4);
    const size_t entries = _BUY_ENTRIES_AT + (size_t) offset;
    // The order matters: the size is compared with the start of the entries before it is
    // subtracted, and dividing by the 12 bytes of an entry avoids a product that could overflow.
    // Two entries at offset 8 start at 52 and need 76 bytes; with 75, 23 / 12 gives 1 and the
    // request gets no answer.
    if (count != 0 && (offset < 8 || request.size() < entries || (request.size() - entries) / 12 < count))
        return Bytes();
    Bytes failed;
    for (_dword i = 0; i < count; i++)
    {
        const _dword itemID = ReadAt<_dword>(request, entries + 12 * (size_t) i);
        if (itemID != ExchangeServerStandIn::_ITEM_ID)
            Append(failed, itemID);
    }
    Bytes answer = Header(QLClientHelper1::EP_OP_BUY_ANSWER, request);
    Append(answer, failed.empty() ? ExchangeServerStandIn::_RESULT_BOUGHT : ExchangeServerStandIn::_RESULT_INVALID_ITEM);
    // Each failed id takes 4 bytes, so two wrong items give 8 / 4 = 2. The ids follow the count
    // and the offset, in the order of the request.
    Append(answer, (_dword) failed.size() / 4);
    Append(answer, 8);
    return answer + failed;
}

}

const wchar_t* const ExchangeServerStandIn::sItemName = L"Velkor blade";

QLFC::QLUID ExchangeServerStandIn::ServerQLUID()
{
    return StandInServerQLUID(_SERVER_ID);
}

QLClientHelper1::ServerRecord ExchangeServerStandIn::ServerRecordOf()
{
    return UsableServerRecord(ServerQLUID(), _SERVER_TYPE);
}

Bytes ExchangeServerStandIn::Answer(const Bytes& request)
{
    // Header copies the context from bytes 4 to 7 of the request, so shorter ones have to be
    // turned away before any answer is built.
    if (request.size() < _HEADER_SIZE)
        return Bytes();
    switch ((_byte) request[0])
    {
    case QLClientHelper1::EP_OP_QUERY_POLICY: return PolicyAnswer(request);
    case QLClientHelper1::EP_OP_QUERY_ITEM: return QueryAnswer(request);
    // Below _BUY_FIXED the count or offset would be cut off and ReadAt would return 0 for it.
    case QLClientHelper1::EP_OP_BUY: return request.size() >= _BUY_FIXED ? BuyAnswer(request) : Bytes();
    }
    return Bytes();
}

}

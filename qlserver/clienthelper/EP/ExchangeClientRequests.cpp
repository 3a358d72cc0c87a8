// ExchangeClient: the requests, sized in 64 bits before anything is written
// into the send buffer.
#include "qlserver/clienthelper/EP/ExchangeClient.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/EP/ExchangeWriter.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

#include <stddef.h>

namespace QLClientHelper1
{

namespace
{

// The bytes of count entries of size bytes each.
_qword EntryBytes(_dword count, _dword size)
{
    return (_qword) count * size;
}

// The request's fixed part copied into buffer (of size bytes); the writer of
// what follows it.
template <typename Request>
ExchangeWriter Begin(_byte* buffer, _qword size, const Request& request)
{
    // The array headers are filled in later, in buffer and not in request, so fields such as
    // m_GiftTo must be set before this copy. The writer appends from sizeof(request) on.
    Tessik::Memory::MemCpy(buffer, &request, sizeof(request));
    return ExchangeWriter(buffer, (_dword) size, sizeof(request));
}

}

// Registers the request under a new serial and writes that serial over the header's m_Context. It
// must therefore run after the header and body are in the buffer and before SendPacket.
void ExchangeClient::TimeRequest(_byte* request, _dword length, _dword type)
{
    const _dword serial = m_pFramework->NextRequestSerial();
    m_pFramework->GetTimeOutManager().Add(request, length, serial, type, m_pFramework->GetTimeOut());
    Tessik::Memory::MemCpy(request + offsetof(ServiceHeader, m_Context), &serial, sizeof(serial));
}

void ExchangeClient::GetNames(Tessik::String& user, Tessik::String& session)
{
    m_pFramework->GetUserName(&user);
    m_pFramework->GetSessionName(&session);
}

_byte* ExchangeClient::RequestBuffer(_qword size, const _char* request)
{
    // The size is compared in 64 bits before it is cut to 32, so an oversized request cannot pass
    // as a small one. Null stands for both a size over the limit and a buffer that could not be
    // had; callers then return false.
    _byte* buffer = size <= EP_LARGEST_REQUEST ? GetSendBuffer((_dword) size) : _null;
    if (buffer == _null)
        LogError(L"%s, Size: %I64u, Not Built", request, size);
    return buffer;
}

_bool ExchangeClient::Sell(const ExchangeItem* item, _dword context)
{
    if (item == _null)
    {
        LogError(L"Sell, No Item");
        return _false;
    }
    Tessik::String user;
    Tessik::String session;
    GetNames(user, session);
    const _qword userBytes = TextArrayBytes(user.Text());
    const _qword sessionBytes = TextArrayBytes(session.Text());
    // The names count twice, once behind the fixed part and once inside the item entry, which
    // repeats them. The sum has no slack: it must match what the writer calls below append, or the
    // writer asserts and leaves data out.
    const _qword size = sizeof(EPSellRequest) + userBytes + sessionBytes + ItemEntryBytes(*item, userBytes, sessionBytes);
    _byte* buffer = RequestBuffer(size, L"Sell");
    if (buffer == _null)
        return _false;
    EPSellRequest request = EPSellRequest();
    FillHeader(request.m_Header, EP_OP_SELL, EP_REQUEST_VERSION, context);
    ExchangeWriter writer = Begin(buffer, size, request);
    writer.Text(offsetof(EPSellRequest, m_UserName), user.Text());
    writer.Text(offsetof(EPSellRequest, m_SessionName), session.Text());
    // Writes only the header, with one element and no data: its offset points at the current end,
    // which is where ItemEntry puts the entry next. Nothing may be appended between the two calls.
    writer.Array(offsetof(EPSellRequest, m_Items), 1, _null, 0);
    writer.ItemEntry(*item, user.Text(), session.Text());
    TimeRequest(buffer, writer.End(), TimeOutManager::_TYPE_SELL);
    return SendPacket(buffer, writer.End(), L"Sell Id: %d, Count: %d", item->m_ItemID, item->m_Units.Number());
}

// The buffer is reserved with room to spare: twice the texts' characters,
// 12 bytes per entry and 102 more.
_bool ExchangeClient::BuyItem(const ExchangeEntry* entries, _dword count, _dword giftTo, const _char* message,
                              const _char* title)
{
    // A null pointer is accepted only with count 0, as Array copies from entries whenever there
    // are bytes to copy.
    if (count != 0 && entries == _null)
    {
        LogError(L"BuyItem, No Entries: %d", count);
        return _false;
    }
    Tessik::String user;
    Tessik::String session;
    GetNames(user, session);
    const _qword textBytes = TextArrayBytes(user.Text()) + TextArrayBytes(session.Text()) + TextArrayBytes(message) +
                             TextArrayBytes(title);
    const _qword entryBytes = EntryBytes(count, sizeof(ExchangeEntry));
    const _qword needed = sizeof(EPBuyRequest) + textBytes + entryBytes;
    // Exceeds needed by textBytes + 50. With four empty texts of one 2-byte terminator each and
    // one entry, textBytes is 8, needed is 52 + 8 + 12 = 72 and reserved is 16 + 12 + 102 = 130.
    // The size limit is applied to reserved.
    const _qword reserved = 2 * textBytes + entryBytes + 102;
    _byte* buffer = RequestBuffer(reserved, L"BuyItem");
    if (buffer == _null)
        return _false;
    EPBuyRequest request = EPBuyRequest();
    FillHeader(request.m_Header, EP_OP_BUY, EP_REQUEST_VERSION, 0);
    request.m_GiftTo = giftTo;
    ExchangeWriter writer = Begin(buffer, reserved, request);
    writer.Text(offsetof(EPBuyRequest, m_UserName), user.Text());
    writer.Text(offsetof(EPBuyRequest, m_SessionName), session.Text());
    // The message's data goes before the title's although m_Title comes first in the struct. Each
    // header holds the offset of its own data, so the order of these calls sets only the order of
    // the data.
    writer.Text(offsetof(EPBuyRequest, m_Message), message);
    writer.Text(offsetof(EPBuyRequest, m_Title), title);
    // The cast loses nothing: entryBytes is part of reserved, which RequestBuffer has already
    // checked against the limit.
    writer.Array(offsetof(EPBuyRequest, m_Entries), count, entries, (_dword) entryBytes);
    TimeRequest(buffer, writer.End(), TimeOutManager::_TYPE_BUY);
    LogInfo(L"BuyItem BufferSize: %d, NeedSize: %d", (_dword) reserved, (_dword) needed);
    // Sends writer.End() bytes, the part really written; the spare room in the reservation does
    // not travel.
    return SendPacket(buffer, writer.End(), L"BuyItem Count: %d, Title: %s, Msg: %s,GiftTo: %d", count,
                      title != _null ? title : L"", message != _null ? message : L"", giftTo);
}

_bool ExchangeClient::QueryItem(_dword offset, _dword number, const ExchangeEntry* filters, _dword count,
                                _dword context)
{
    if (count != 0 && filters == _null)
    {
        LogError(L"QueryItem, No Filters: %d", count);
        return _false;
    }
    // Each filter takes 12 bytes, so two filters make a request of 24 + 24 = 48 bytes.
    const _qword filterBytes = EntryBytes(count, sizeof(ExchangeEntry));
    const _qword size = sizeof(EPQueryItemRequest) + filterBytes;
    _byte* buffer = RequestBuffer(size, L"QueryItem");
    if (buffer == _null)
        return _false;
    EPQueryItemRequest request = EPQueryItemRequest();
    // No TimeRequest follows, so the context given here is not replaced by a serial as it is in
    // Sell.
    FillHeader(request.m_Header, EP_OP_QUERY_ITEM, EP_REQUEST_VERSION, context);
    request.m_Offset = offset;
    request.m_Number = number;
    ExchangeWriter writer = Begin(buffer, size, request);
    writer.Array(offsetof(EPQueryItemRequest, m_Filters), count, filters, (_dword) filterBytes);
    return SendPacket(buffer, writer.End(), L"QueryItem, offset: %d, number: %d, count: %d", offset, number, count);
}

_bool ExchangeClient::WithdrawItem(_dword value1, _dword value2, _dword money,
                                   const Tessik::Array<ExchangeItemPair>* pairs)
{
    // A null list is treated as an empty one: the request still goes out, with its values and
    // money and no pairs.
    const _dword count = pairs != _null ? pairs->Number() : 0;
    const _qword pairBytes = EntryBytes(count, sizeof(ExchangeItemPair));
    const _qword size = sizeof(EPWithdrawRequest) + pairBytes;
    _byte* buffer = RequestBuffer(size, L"WithdrawItem");
    if (buffer == _null)
        return _false;
    EPWithdrawRequest request = EPWithdrawRequest();
    FillHeader(request.m_Header, EP_OP_WITHDRAW, EP_REQUEST_VERSION, 0);
    request.m_Value1 = value1;
    request.m_Value2 = value2;
    request.m_Money = money;
    ExchangeWriter writer = Begin(buffer, size, request);
    // The first element's address is taken only when there is one; for an empty list Array gets
    // null and 0 bytes and writes just the header.
    writer.Array(offsetof(EPWithdrawRequest, m_Pairs), count, count != 0 ? &(*pairs)[0] : _null, (_dword) pairBytes);
    return SendPacket(buffer, writer.End(), L"Withdraw Item Count: %d, money: %d", count, money);
}

_bool ExchangeClient::CancelItem(_dword itemID, _dword context)
{
    _byte* buffer = RequestBuffer(sizeof(EPCancelRequest), L"CancelItem");
    if (buffer == _null)
        return _false;
    EPCancelRequest request = EPCancelRequest();
    FillHeader(request.m_Header, EP_OP_CANCEL, EP_REQUEST_VERSION, context);
    request.m_ItemID = itemID;
    // The request has no arrays, so its 12 bytes are copied whole and no writer is needed.
    Tessik::Memory::MemCpy(buffer, &request, sizeof(request));
    return SendPacket(buffer, sizeof(request), L"Cancel Item: %d", itemID);
}

_bool ExchangeClient::QueryPolicy()
{
    // The request is the bare header, sent from this local variable without going through
    // RequestBuffer.
    ServiceHeader request = ServiceHeader();
    FillHeader(request, EP_OP_QUERY_POLICY, EP_REQUEST_VERSION, 0);
    return SendPacket(&request, sizeof(request), L"QueryPolicy");
}

}

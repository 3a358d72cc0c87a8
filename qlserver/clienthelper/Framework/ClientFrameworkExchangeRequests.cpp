// ClientFramework: the item exchange's requests, forwarded to its client.
#include "qlserver/clienthelper/Framework/ClientFramework.h"

#include "Source/Common/Diagnostics/Trace.h"

#include "qlserver/clienthelper/EP/ExchangeClient.h"

namespace QLClientHelper1
{

// Ready is the gate for the exchange requests, and each gives 0 when it fails.
_dword ClientFramework::SellItem(const void* item, _dword context)
{
    if (!Ready(L"SellItem"))
        return 0;
    // The item arrives untyped, so the caller must pass the address of an ExchangeItem; the cast
    // checks nothing.
    return m_Clients.Exchange()->Sell(static_cast<const ExchangeItem*>(item), context);
}

_dword ClientFramework::CancelItem(_dword itemID, _dword context)
{
    return Ready(L"CancelItem") ? m_Clients.Exchange()->CancelItem(itemID, context) : 0;
}

_dword ClientFramework::QueryPolicy()
{
    return Ready(L"QueryPolicy") ? m_Clients.Exchange()->QueryPolicy() : 0;
}

// A null receiver is the empty name: a purchase for the user.
_dword ClientFramework::GiftItem(const void* entries, _dword count, const _char* receiver, const _char* message,
                                 const _char* title)
{
    // Runs before the Ready test, so a null receiver is reported even when the request is then
    // refused.
    if (receiver == _null)
        Tessik::Trace::Assert(L"receiver", TESSIK_WIDEN(__FILE__), __LINE__);
    if (!Ready(L"GiftItem"))
        return 0;
    return m_Clients.Exchange()->GiftItem(static_cast<const ExchangeEntry*>(entries), count,
                                       receiver != _null ? receiver : L"", message, title);
}

// Names the receiver by a number where GiftItem takes a text. The entries must be an array of
// count ExchangeEntry values.
_dword ClientFramework::BuyItem(const void* entries, _dword count, _dword giftTo, const _char* message,
                                const _char* title)
{
    if (!Ready(L"BuyItem"))
        return 0;
    return m_Clients.Exchange()->BuyItem(static_cast<const ExchangeEntry*>(entries), count, giftTo, message, title);
}

_dword ClientFramework::QueryItem(_dword offset, _dword number, const void* filters, _dword count, _dword context)
{
    if (!Ready(L"QueryItem"))
        return 0;
    // The filters use the same ExchangeEntry type as the purchases, and count is the number of
    // filters, not of items wanted.
    return m_Clients.Exchange()->QueryItem(offset, number, static_cast<const ExchangeEntry*>(filters), count, context);
}

_dword ClientFramework::WithdrawItem(_dword value1, _dword value2, _dword money, const void* pairs)
{
    if (!Ready(L"WithdrawItem"))
        return 0;
    // pairs must point to a Tessik::Array object, not to its first element. That is why no count
    // is passed beside it.
    return m_Clients.Exchange()->WithdrawItem(value1, value2, money,
                                           static_cast<const Tessik::Array<ExchangeItemPair>*>(pairs));
}

}

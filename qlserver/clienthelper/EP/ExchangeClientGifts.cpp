// ExchangeClient: gifts to an account named by the user, whose id the account
// service looks up before the purchase goes out.
#include "qlserver/clienthelper/EP/ExchangeClient.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/EP/ExchangeWriter.h"

#include <stdint.h>

namespace QLClientHelper1
{

// The account client hands the lookup's value back unchanged: it carries the
// pending gift itself.
static_assert(sizeof(uintptr_t) == sizeof(_dword), "a pending gift travels as the lookup's 32-bit value");

// Frees the gifts still waiting for their lookup. FinishGift takes a gift out of the list before
// deleting it, so none is deleted twice.
ExchangeClient::~ExchangeClient()
{
    for (_dword i = 0; i < m_PendingGifts.Number(); i++)
        delete m_PendingGifts[i];
}

_bool ExchangeClient::GiftItem(const ExchangeEntry* entries, _dword count, const _char* receiver,
                               const _char* message, const _char* title)
{
    // Without a receiver this is an ordinary purchase: BuyItem goes out at once with giftTo 0, and
    // no gift is queued.
    if (receiver == _null || Tessik::StringQuery::IsBlank(receiver))
        return BuyItem(entries, count, 0, message, title);
    if (count != 0 && entries == _null)
    {
        LogError(L"GiftItem, No Entries: %d", count);
        return _false;
    }
    // Widened to 64 bits because 357,913,942 entries of 12 bytes would wrap to 8 in 32 bits.
    // BuyItem checks the whole request again, texts included.
    if ((_qword) count * sizeof(ExchangeEntry) > EP_LARGEST_REQUEST)
    {
        LogError(L"GiftItem, Count: %u, Not Built", count);
        return _false;
    }
    PendingGift* gift = new PendingGift();
    gift->m_pClient = this;
    gift->m_Entries = Tessik::Array<ExchangeEntry>(count != 0 ? count : 1, 10);
    // The entries are copied since the purchase is built in FinishGift, when the caller's array
    // may be gone.
    for (_dword i = 0; i < count; i++)
        gift->m_Entries.Append(entries[i]);
    gift->m_Message = message != _null ? message : L"";
    gift->m_Title = title != _null ? title : L"";
    // Listed before the lookup starts, so FinishGift finds the gift even if the callback runs
    // inside the call. The result returned is the lookup's, not the purchase's.
    m_PendingGifts.Append(gift);
    return m_pFramework->LookUpAccountIDWithCallback(receiver, (_dword) (uintptr_t) gift, OnReceiverResolved);
}

void ExchangeClient::OnReceiverResolved(const _char*, _dword accountID, _dword value)
{
    PendingGift* gift = reinterpret_cast<PendingGift*>((uintptr_t) value);
    // The callback has no object of its own; the gift's m_pClient leads back to the client that
    // queued it.
    gift->m_pClient->FinishGift(gift, accountID);
}

void ExchangeClient::FinishGift(PendingGift* gift, _dword accountID)
{
    for (_dword i = 0; i < m_PendingGifts.Number(); i++)
    {
        if (m_PendingGifts[i] == gift)
        {
            m_PendingGifts.Remove(i);
            break;
        }
    }
    // Account 0 means no such receiver: nothing is sent, and the user interface gets
    // _RESULT_INVALID_RECEIVER with an empty list.
    if (accountID != 0)
    {
        const _dword count = gift->m_Entries.Number();
        BuyItem(count != 0 ? &gift->m_Entries[0] : _null, count, accountID, gift->m_Message.Text(),
                gift->m_Title.Text());
    }
    else if (m_pUI != _null)
    {
        const Tessik::Array<_dword> none(20, 10);
        m_pUI->OnBuyRes(_RESULT_INVALID_RECEIVER, &none);
    }
    delete gift;
}

}

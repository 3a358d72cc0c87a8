// QLClientHelper1::ExchangeClient: the client of the item exchange (protocol
// "EP", server type "ES"). It puts the user's items up for sale, buys items
// for the user or as a gift to another account, lists the items on offer,
// cancels an offer, withdraws money and items and asks for the exchange's
// policy. No one exchange server serves it: every request goes by server
// type. Sales and purchases are timed; their time-outs reach the user as
// the lobby's time-out result. Besides the gifts whose receiver is being
// looked up it keeps nothing; every request is built in the client's one send
// buffer, so it runs on the thread that pumps the framework only.
#pragma once

#include "Common/Array.h"
#include "Common/TessikTypes.h"
#include "Protocol/QLUID.h"
#include "Source/Common/Text/String.h"

#include "qlserver/clienthelper/Client/BaseClient.h"
#include "qlserver/clienthelper/EP/ExchangeItem.h"
#include "qlserver/clienthelper/EP/ExchangeMessages.h"

namespace QLClientHelper1
{

class ExchangeClient final : public TransByServerType
{
public:
    enum
    {
        _PROTO_TYPE = 15,
        _PROTO_VERSION = 1,
        _SERVER_TYPE = 0x800000,
    };
    // A gift's receiver that the account service does not know.
    static constexpr _dword _RESULT_INVALID_RECEIVER = 115004;

    ExchangeClient() {}
    // Frees the gifts still waiting for their receiver.
    ~ExchangeClient() override;

    _dword GetProtoType() override { return _PROTO_TYPE; }
    _dword GetProtoVersion() override { return _PROTO_VERSION; }
    _dword GetServerType() override { return _SERVER_TYPE; }
    // The exchange's answers, each checked against its length.
    void OnReceive(const QLFC::QLUID* sender, const void* data, _dword length) override;

    // Each returns the relay's result; 0 with an error line for a request
    // that cannot be built (a null item, a size beyond any message, no
    // memory). Null texts are sent as empty ones.
    //
    // Offers item with the user's and the session's names; its answer comes
    // back with context.
    _bool Sell(const ExchangeItem* item, _dword context);
    // Buys count purchase entries, for the user (giftTo 0) or as a gift to
    // that account.
    _bool BuyItem(const ExchangeEntry* entries, _dword count, _dword giftTo, const _char* message,
                  const _char* title);
    // A purchase for the user when receiver is blank; otherwise the account
    // service is asked for the receiver's account first, and the purchase
    // follows when it knows the name (else the user hears 115004). The
    // result of the purchase or of the question.
    _bool GiftItem(const ExchangeEntry* entries, _dword count, const _char* receiver, const _char* message,
                   const _char* title);
    // Lists the offers from offset on that match the count filters; the
    // answer comes back with context.
    _bool QueryItem(_dword offset, _dword number, const ExchangeEntry* filters, _dword count, _dword context);
    // Withdraws money and the pairs (null: none).
    _bool WithdrawItem(_dword value1, _dword value2, _dword money, const Tessik::Array<ExchangeItemPair>* pairs);
    // Withdraws the offer itemID; its answer names the item.
    _bool CancelItem(_dword itemID, _dword context);
    _bool QueryPolicy();

private:
    struct PendingGift
    {
        ExchangeClient* m_pClient;
        Tessik::Array<ExchangeEntry> m_Entries;
        Tessik::String m_Message;
        Tessik::String m_Title;
    };

    // The send buffer for a request of size bytes, or null with an error line
    // naming the request when size is beyond any message or memory is short.
    _byte* RequestBuffer(_qword size, const _char* request);
    // Registers the built request (length bytes) as timed of type under a
    // new request serial, which then replaces the context it carried: the
    // time-out entry keeps that context for the answer.
    void TimeRequest(_byte* request, _dword length, _dword type);
    // The user's and the session's names.
    void GetNames(Tessik::String& user, Tessik::String& session);
    // Takes the time-out entry of the timed request that the answer's header
    // names; the caller's context of the request, or the answer's own
    // context when the request had already timed out.
    _dword TakeContext(const _byte* answer);
    static void OnReceiverResolved(const _char* name, _dword accountID, _dword value);
    void FinishGift(PendingGift* gift, _dword accountID);

    void Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleSellRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleBuyRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleQueryItemRes(const QLFC::QLUID* sender, const _byte* data, _dword length);
    void HandleWithdrawItemRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleCancelItemRes(const QLFC::QLUID* sender, const _byte* data);
    void HandleQueryPolicyRes(const QLFC::QLUID* sender, const _byte* data);

    Tessik::Array<PendingGift*> m_PendingGifts;
};

}

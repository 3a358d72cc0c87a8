// ExchangeClient: the receive dispatch and the answers, each handed to the
// user in arrays that live for the call only.
#include "qlserver/clienthelper/EP/ExchangeClient.h"

#include "Source/Common/Memory/Memory.h"

#include "qlserver/clienthelper/Client/IClientHost.h"
#include "qlserver/clienthelper/Client/TimeOutManager.h"
#include "qlserver/clienthelper/EP/ExchangeLengths.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// The elements of the validated array at data + offset.
template <typename T>
void CopyArray(const _byte* data, _dword offset, Tessik::Array<T>& result)
{
    // Takes the exchange's answers apart and hands their values to the user. OnReceive lets a
    // message through to Dispatch only after AcceptMessage has checked it with
    // ExchangeMessageLength, and the handlers rely on that, reading fields at fixed offsets
    // without checks of their own. Sale and purchase answers also take their time-out entry; the
    // others leave the entries alone.
    const QLFC::Utils::LSArray<T>* array = reinterpret_cast<const QLFC::Utils::LSArray<T>*>(data + offset);
    // Elements start mOffset bytes behind the array's own header: with mOffset 8 and 4-byte
    // elements, element 2 lies at offset + 16.
    for (_dword i = 0; i < array->mNumber; i++)
        result.Append(ReadAt<T>(data, offset + array->mOffset + i * (_dword) sizeof(T)));
}

EPTwoValues TwoValues(const _byte* data)
{
    EPTwoValues values;
    Tessik::Memory::MemCpy(&values, data, sizeof(values));
    return values;
}

}

void ExchangeClient::OnReceive(const QLFC::QLUID* sender, const void* data, _dword length)
{
    if (data == _null || length == 0)
        return;
    const _byte* message = static_cast<const _byte*>(data);
    if (AcceptMessage(message, length, ExchangeMessageLength))
        Dispatch(sender, message, length);
}

void ExchangeClient::Dispatch(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    // There is no default, so another opcode has no effect here.
    switch (data[0])
    {
    case EP_OP_SELL_ANSWER: HandleSellRes(sender, data); break;
    case EP_OP_BUY_ANSWER: HandleBuyRes(sender, data); break;
    case EP_OP_QUERY_ITEM_ANSWER: HandleQueryItemRes(sender, data, length); break;
    case EP_OP_WITHDRAW_ANSWER: HandleWithdrawItemRes(sender, data); break;
    case EP_OP_CANCEL_ANSWER: HandleCancelItemRes(sender, data); break;
    case EP_OP_QUERY_POLICY_ANSWER: HandleQueryPolicyRes(sender, data); break;
    }
}

_dword ExchangeClient::TakeContext(const _byte* answer)
{
    ServiceHeader header;
    Tessik::Memory::MemCpy(&header, answer, sizeof(header));
    // The lookup swaps the context in the local copy, so callers must use the returned value; the
    // message itself still holds the serial.
    m_pFramework->GetTimeOutManager().TakeBySerial(&header);
    return header.m_Context;
}

void ExchangeClient::HandleSellRes(const QLFC::QLUID* sender, const _byte* data)
{
    const EPTwoValues answer = TwoValues(data);
    const _dword context = TakeContext(data);
    LogRecv(answer.m_Second, sender, L"HandleSellRes");
    // The result is the second value of the message but the first argument of the callback.
    if (m_pUI != _null)
        m_pUI->OnSellRes(answer.m_Second, answer.m_First, context);
}

void ExchangeClient::HandleBuyRes(const QLFC::QLUID* sender, const _byte* data)
{
    // OnBuyRes has no context argument, but the entry must still be taken, or the answered
    // purchase would later be reported as timed out.
    TakeContext(data);
    const _dword result = ReadAt<_dword>(data, 8);
    Tessik::Array<_dword> failed(20, 10);
    CopyArray(data, EP_BUY_ANSWER_FAILED, failed);
    LogRecv(result, sender, L"HandleBuyRes, Failed Number: %d", failed.Number());
    if (m_pUI != _null)
        m_pUI->OnBuyRes(result, &failed);
}

void ExchangeClient::HandleQueryItemRes(const QLFC::QLUID* sender, const _byte* data, _dword length)
{
    LogRecvNoResult(sender, L"HandleQueryItemRes");
    Tessik::Array<ExchangeItem> items(20, 10);
    // The entries are read up to the end of the message, which is why this handler needs length.
    ReadItemEntries(data + EP_QUERY_ANSWER_ITEMS, data + length, items);
    // This number comes from the message and is not counted from items.
    const _dword number = ReadAt<_dword>(data, 8);
    LogRecvNoResult(sender, L"HandleQueryItemRes, Number: %d", number);
    if (m_pUI != _null)
        m_pUI->OnQueryItemRes(number, ReadAt<_dword>(data, 12), &items, ReadAt<_dword>(data, 4));
}

void ExchangeClient::HandleWithdrawItemRes(const QLFC::QLUID* sender, const _byte* data)
{
    const _dword money = ReadAt<_dword>(data, 8);
    LogRecvNoResult(sender, L"HandleOperateRes, money: %d", money);
    Tessik::Array<ExchangeItemPair> second(20, 10);
    Tessik::Array<ExchangeItemPair> first(20, 10);
    CopyArray(data, EP_WITHDRAW_ANSWER_SECOND, second);
    CopyArray(data, EP_WITHDRAW_ANSWER_FIRST, first);
    // Both arrays have the same type, so exchanging them would compile unnoticed; the second goes
    // first.
    if (m_pUI != _null)
        m_pUI->OnWithdrawItemRes(money, &second, &first);
}

void ExchangeClient::HandleCancelItemRes(const QLFC::QLUID* sender, const _byte* data)
{
    const EPTwoValues answer = TwoValues(data);
    LogRecv(answer.m_Second, sender, L"HandleCancel ItemID: %d", answer.m_First);
    // The callback gets no context, so the user has to recognise the cancelled offer by its item
    // ID.
    if (m_pUI != _null)
        m_pUI->OnCancelItemRes(answer.m_Second, answer.m_First);
}

void ExchangeClient::HandleQueryPolicyRes(const QLFC::QLUID* sender, const _byte* data)
{
    const EPTwoValues answer = TwoValues(data);
    LogRecvNoResult(sender, L"HandleQueryPolicyRes, %d", answer.m_First);
    // Neither value is treated as a result here, so they keep their order, unlike in the sale and
    // cancel answers.
    if (m_pUI != _null)
        m_pUI->OnQueryPolicyRes(answer.m_First, answer.m_Second);
}

}

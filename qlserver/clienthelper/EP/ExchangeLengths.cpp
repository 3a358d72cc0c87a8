// The length table of the item exchange's answers.
#include "qlserver/clienthelper/EP/ExchangeLengths.h"

#include "Utils/LSArray.h"

#include <initializer_list>

#include "qlserver/clienthelper/EP/ExchangeItem.h"
#include "qlserver/clienthelper/EP/ExchangeMessages.h"
#include "qlserver/clienthelper/Service/ServiceWire.h"

namespace QLClientHelper1
{

namespace
{

// fixed + the data of the arrays of T at offsets; the fixed part alone while
// it is not all there.
template <typename T>
_qword FixedPlusArrays(const _byte* data, _dword length, _dword fixed, std::initializer_list<_dword> offsets)
{
    // The array headers lie within the fixed part, so none is read until all of it is there. The
    // caller gets the least length the message must reach.
    if (length < fixed)
        return fixed;
    _qword expected = fixed;
    for (_dword offset : offsets)
    {
        // Checked before Validate, which could assert on an array whose elements start inside its
        // own header.
        if (!QLFC::Utils::HasArrayOffset(data + offset))
            return MessageLength::_INVALID_LENGTH;
        const int bytes = reinterpret_cast<const QLFC::Utils::LSArray<T>*>(data + offset)->Validate(data + length);
        if (bytes < 0)
            return MessageLength::_INVALID_LENGTH;
        // Only the arrays' data is added, as their headers are already in fixed: a buy answer with
        // three failed values needs 20 + 3 * 4 = 32 bytes.
        expected += (_qword) bytes;
    }
    return expected;
}

_qword QueryAnswerLength(const _byte* data, _dword length)
{
    // This also ensures that the items' header, at bytes 16 to 23, is there before it is measured.
    if (length < EP_QUERY_ANSWER_FIXED)
        return EP_QUERY_ANSWER_FIXED;
    const int items = ItemEntriesLength(data + EP_QUERY_ANSWER_ITEMS, data + length);
    return items < 0 ? MessageLength::_INVALID_LENGTH : (_qword) EP_QUERY_ANSWER_FIXED + (_qword) items;
}

}

MessageLength ExchangeMessageLength(const _byte* data, _dword length)
{
    // Answers with two plain values have a constant length of 16; for the others the length
    // depends on the arrays the message declares.
    switch (data[0])
    {
    case EP_OP_SELL_ANSWER: return { L"HandleSellRes", L"EP_Sell_Res", sizeof(EPTwoValues) };
    case EP_OP_BUY_ANSWER:
        return { L"HandleBuyRes", L"EP_Buy_Res",
                 FixedPlusArrays<_dword>(data, length, EP_BUY_ANSWER_FIXED, { EP_BUY_ANSWER_FAILED }) };
    case EP_OP_QUERY_ITEM_ANSWER:
        return { L"HandleQueryItemRes", L"EP_QueryItem_Res", QueryAnswerLength(data, length) };
    case EP_OP_WITHDRAW_ANSWER:
        // Both arrays hold 8-byte pairs: two in the first and one in the second give 28 + 16 + 8 =
        // 52.
        return { L"HandleWithdrawItemRes", L"EP_WithdrawItem_Res",
                 FixedPlusArrays<ExchangeItemPair>(data, length, EP_WITHDRAW_ANSWER_FIXED,
                                                   { EP_WITHDRAW_ANSWER_FIRST, EP_WITHDRAW_ANSWER_SECOND }) };
    case EP_OP_CANCEL_ANSWER: return { L"HandleCancelItemRes", L"EP_Cancel_Res", sizeof(EPTwoValues) };
    case EP_OP_QUERY_POLICY_ANSWER: return { L"HandleQueryPolicyRes", L"EP_Query_Policy_Res", sizeof(EPTwoValues) };
    }
    // The null handler marks an unknown op, and the 0 beside it is no expected length. The request
    // ops, such as EP_OP_SELL, end here too.
    return { _null, _null, 0 };
}

}

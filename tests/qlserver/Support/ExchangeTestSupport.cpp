/*
 * Turns exchange callbacks into lines of text and builds the binary answers that lead to them. A
 * test delivers a Message as if it came from the exchange or account server, and the callback that
 * follows appends its line to mEvents. Requests go the other way: they are read back from the fake
 * link, and their context is copied into the expected message. An array in these messages is a
 * count followed by an offset, and the offset is measured from the count field itself.
 */
#include "tests/qlserver/Support/ExchangeTestSupport.h"

#include "qlserver/clienthelper/AP/APClient.h"

#include <cstring>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

std::wstring N(_dword value)
{
    return std::to_wstring(value);
}

// Pairs follow each other without a separator: { 1, 2 } and { 3, 4 } give "(1,2)(3,4)", and an
// empty array gives no text.
std::wstring PairsText(const Tessik::Array<ExchangeItemPair>& pairs)
{
    std::wstring text;
    for (_dword i = 0; i < pairs.Number(); i++)
        text += L"(" + N(pairs[i].m_First) + L"," + N(pairs[i].m_Second) + L")";
    return text;
}

std::wstring ItemText(const ExchangeItem& item)
{
    std::wstring text = N(item.m_ItemID) + L":" + N(item.m_Value1) + L"," + N(item.m_Value2) + L"," +
                        N(item.m_Value3) + L"," + N(item.m_Value4) + L":" + item.m_Text1.Text() + L":" +
                        item.m_Text2.Text() + L":" + item.m_UserName.Text() + L":" + item.m_SessionName.Text();
    // Units are appended without a separator. One with values 5 and 6, pairs (1,2)(3,4) and data
    // 9, 8, 7 reads "{5,6,(1,2)(3,4),9.8.7.}", and one with values 7 and 8 and empty arrays reads
    // "{7,8,,}".
    for (_dword i = 0; i < item.m_Units.Number(); i++)
    {
        const ExchangeItemUnit& unit = item.m_Units[i];
        text += L"{" + N(unit.m_ValueA) + L"," + N(unit.m_ValueB) + L"," + PairsText(unit.m_Pairs) + L",";
        for (_dword j = 0; j < unit.m_Data.Number(); j++)
            text += N(unit.m_Data[j]) + L".";
        text += L"}";
    }
    return text;
}

Message UnitEntry(const UnitFields& unit)
{
    Message m = Message().Dword(unit.mA).Dword(unit.mB);
    // The pair count is at byte 8, so offset 16 leads to byte 24, just past the fixed fields. The
    // data count is at byte 16; with two pairs its offset is 8 + 16 = 24, which leads to byte 40,
    // where the pairs end.
    m.Dword((_dword) unit.mPairs.size()).Dword(16);
    m.Dword((_dword) unit.mData.size()).Dword(8 + 8 * (_dword) unit.mPairs.size());
    for (const auto& pair : unit.mPairs)
        m.Dword(pair.first).Dword(pair.second);
    m.mBytes.insert(m.mBytes.end(), unit.mData.begin(), unit.mData.end());
    return m;
}

}

void ExchangeUI::OnSellRes(_dword result, _dword value, _dword context)
{
    mEvents.push_back(L"Sell result=" + N(result) + L" value=" + N(value) + L" ctx=" + N(context));
}

// The array must not be null; an empty one leaves nothing after "failed=".
void ExchangeUI::OnBuyRes(_dword result, const Tessik::Array<_dword>* failed)
{
    std::wstring ids;
    for (_dword i = 0; i < failed->Number(); i++)
        ids += N((*failed)[i]) + L",";
    mEvents.push_back(L"Buy result=" + N(result) + L" failed=" + ids);
}

void ExchangeUI::OnQueryItemRes(_dword number, _dword value, const void* items, _dword context)
{
    // The interface passes the list untyped, so the cast holds only while the caller passes an
    // array of ExchangeItem.
    const Tessik::Array<ExchangeItem>& list = *static_cast<const Tessik::Array<ExchangeItem>*>(items);
    std::wstring line = L"Query number=" + N(number) + L" value=" + N(value) + L" ctx=" + N(context);
    for (_dword i = 0; i < list.Number(); i++)
        line += L" [" + ItemText(list[i]) + L"]";
    mEvents.push_back(line);
}

void ExchangeUI::OnQueryPolicyRes(_dword policy1, _dword policy2)
{
    mEvents.push_back(L"Policy " + N(policy1) + L"," + N(policy2));
}

void ExchangeUI::OnCancelItemRes(_dword result, _dword itemID)
{
    mEvents.push_back(L"Cancel result=" + N(result) + L" item=" + N(itemID));
}

void ExchangeUI::OnWithdrawItemRes(_dword money, const void* first, const void* second)
{
    mEvents.push_back(L"Withdraw money=" + N(money) + L" first=" +
                      PairsText(*static_cast<const Tessik::Array<ExchangeItemPair>*>(first)) + L" second=" +
                      PairsText(*static_cast<const Tessik::Array<ExchangeItemPair>*>(second)));
}

Message ItemEntry(_dword id, const std::vector<std::wstring>& texts, const std::vector<UnitFields>& units)
{
    Message m = Message().Dword(id).Dword(1).Dword(2).Dword(3).Dword(4);
    // Reserves five count and offset fields, at bytes 20 to 59, which are patched once the
    // position of their contents is known.
    m.Zeros(40);
    const size_t headers[] = { 28, 36, 44, 52 };
    for (size_t i = 0; i < 4; i++)
    {
        m.Patch(headers[i], (_dword) texts[i].size());
        // The first text starts at byte 60, so its offset is 60 - 28 = 32. An empty text still
        // gets an offset, to where the next content starts.
        m.Patch(headers[i] + 4, (_dword) (m.mBytes.size() - headers[i]));
        for (wchar_t c : texts[i])
            m.Word((_word) c);
    }
    m.Patch(20, (_dword) units.size());
    m.Patch(24, (_dword) (m.mBytes.size() - 20));
    // Units can be appended as they are, because their inner offsets do not depend on where the
    // unit lies in the message.
    for (const UnitFields& unit : units)
    {
        const Message entry = UnitEntry(unit);
        m.mBytes.insert(m.mBytes.end(), entry.mBytes.begin(), entry.mBytes.end());
    }
    return m;
}

// The terminator becomes part of the string's size, so Z(L"Cap") is written with a count of 4.
std::wstring Z(const wchar_t* text)
{
    return std::wstring(text) + L'\0';
}

Message QueryAnswer(_dword context, const std::vector<Message>& entries)
{
    Message m = Message().Header(6, context).Dword((_dword) entries.size()).Dword(9);
    // The count is at byte 16, after the 8-byte header and two values, so offset 8 leads to the
    // first entry at byte 24.
    m.Dword((_dword) entries.size()).Dword(8);
    for (const Message& entry : entries)
        m.mBytes.insert(m.mBytes.end(), entry.mBytes.begin(), entry.mBytes.end());
    return m;
}

std::vector<Message> ExchangeAnswerSamples()
{
    // Covers a unit with pairs and data as well as one with neither; the second entry of the query
    // answer adds an empty text without a terminator and an item without units.
    const Message item = ItemEntry(41, { Z(L"Cap"), Z(L"Red"), Z(L"Cy"), Z(L"S8") },
                                   { UnitFields{ 5, 6, { { 1, 2 }, { 3, 4 } }, { 9, 8, 7 } }, UnitFields{ 7, 8, {}, {} } });
    return {
        Message().Header(2, 0).Dword(500).Dword(115100),
        Message().Header(4, 0).Dword(115001).Dword(2).Dword(8).Dword(7).Dword(9),
        QueryAnswer(1, { item, ItemEntry(40, { Z(L"Bow"), L"", Z(L"Bo"), Z(L"S9") }, {}) }),
        Message().Header(13, 0).Dword(700).Dword(1).Dword(16).Dword(2).Dword(16).Dword(1).Dword(2).Dword(3).Dword(4)
            .Dword(5).Dword(6),
        Message().Header(15, 0).Dword(5).Dword(115200),
        Message().Header(17, 0).Dword(3).Dword(4),
    };
}

void ExchangeTest::SetUp()
{
    ClientFrameworkTest::SetUp();
    Start();
    mFramework->SetUI(&mExchangeUI);
    mServiceEvents = &mExchangeUI.mEvents;
    mFramework->GetAccountClient().SetUserName(Tessik::String(L"Alice"));
    mFramework->SetSessionName(Tessik::String(L"S1"));
    const ServerRecord records[] = {
        Record(ServerID(0, _EXCHANGE_SERVER), ExchangeClient::_SERVER_TYPE, 1),
        Record(ServerID(0, _ACCOUNT_SERVER), APClient::_SERVER_TYPE, 1),
    };
    // The link's table is filled before the event, so a server lookup made while the event is
    // handled already finds both records.
    mLink->mServers.assign(records, records + 2);
    Events().OnServerListChanged(1, 2, records);
    Forget();
}

void ExchangeTest::Deliver(const Message& m, _byte protoType)
{
    // Any protocol type other than the exchange's is sent from the account server.
    const QLUID sender = ServerID(0, protoType == ExchangeClient::_PROTO_TYPE ? _EXCHANGE_SERVER : _ACCOUNT_SERVER);
    GuardedBuffer guarded;
    Packets().OnReceive(&sender, guarded.Place(m.mBytes, m.mBytes.size()), (_dword) m.mBytes.size(), protoType, 1);
}

_dword ExchangeTest::SentContext(size_t index) const
{
    _dword context = 0;
    // The context follows the four bytes of op, version and zero, so the request must have at
    // least eight bytes.
    std::memcpy(&context, Sent(index).data() + 4, 4);
    return context;
}

// Patches its own copy of the message. Since the context comes from the request itself, comparing
// the result with Sent(index) checks the other bytes only.
std::string ExchangeTest::WithSentContext(Message m, size_t index) const
{
    m.Patch(4, SentContext(index));
    return Bytes(m);
}

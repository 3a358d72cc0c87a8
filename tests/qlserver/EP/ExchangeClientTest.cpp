// The exchange client: its requests byte by byte, the gift whose receiver the
// account service looks up, the answers read only within their length, and
// the timed sale and purchase.
#include "tests/qlserver/Support/ExchangeTestSupport.h"

#include "Source/Common/System/Clock.h"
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

// One unit holds pairs and data and the other holds neither, so a request built from this item
// covers both shapes. m_Text2 stays unset; the sale sends it as a lone NUL with a count of 1.
ExchangeItem TwoUnitItem()
{
    ExchangeItem item;
    item.m_ItemID = 31;
    item.m_Value1 = 1;
    item.m_Value2 = 2;
    item.m_Value3 = 3;
    item.m_Value4 = 4;
    item.m_Text1 = L"Axe";
    // These names differ from the logged-in user's. The expected sale holds Alice and S1 in its
    // entry too, so a client that copied the item's names would fail.
    item.m_UserName = L"Mallory";
    item.m_SessionName = L"Elsewhere";
    ExchangeItemUnit full;
    full.m_ValueA = 10;
    full.m_ValueB = 11;
    for (_dword i = 0; i < 3; i++)
        full.m_Pairs.Append(ExchangeItemPair{ 2 * i + 1, 2 * i + 2 });
    for (_byte b : { 9, 8, 7, 6, 5 })
        full.m_Data.Append(b);
    ExchangeItemUnit empty;
    empty.m_ValueA = 12;
    empty.m_ValueB = 13;
    item.m_Units.Append(full);
    item.m_Units.Append(empty);
    return item;
}

}

TEST_F(ExchangeTest, ASaleSendsTheUsersNamesAndOneItemEntryWrittenInOrderAndIsTimed)
{
    const ExchangeItem item = TwoUnitItem();
    EXPECT_EQ(1u, Requests().SellItem(&item, 77));
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=8388608 proto=15 version=1 length=215 route=3" },
              mLink->mCalls);
    Message expected = Message().Byte(1).Byte(1).Word(0).Dword(0);
    // Each pair is a count and an offset, and the offset runs from the pair's own first byte, not
    // from the start of the message. The pairs stand at 8, 16 and 24, so the user's name lies at 8
    // + 24 = 32, the session at 16 + 28 = 44 and the entry at 24 + 26 = 50.
    expected.Dword(6).Dword(24).Dword(3).Dword(28).Dword(1).Dword(26);
    expected.Units(L"Alice").Word(0).Units(L"S1").Word(0);
    // The entry: values, arrays, then text 2, text 1, user, session, units.
    expected.Dword(31).Dword(1).Dword(2).Dword(3).Dword(4);
    // Five pairs follow 20 bytes of values, for units, text 1, text 2, user and session, so the
    // fixed part takes 60 bytes. Counted from the entry, text 2 starts at 36 + 24 = 60, text 1 at
    // 28 + 34 = 62 and the units at 20 + 68 = 88.
    expected.Dword(2).Dword(68).Dword(4).Dword(34).Dword(1).Dword(24).Dword(6).Dword(26).Dword(3).Dword(30);
    expected.Word(0).Units(L"Axe").Word(0).Units(L"Alice").Word(0).Units(L"S1").Word(0);
    // A unit: values, pairs, data; its data before its pairs.
    expected.Dword(10).Dword(11).Dword(3).Dword(21).Dword(5).Dword(8);
    // The data lies at 16 + 8 = 24 in the unit and the pairs at 8 + 21 = 29, as nothing is padded.
    // The unit ends at 53 and the next, of 24 bytes, starts right there: 50 + 88 + 53 + 24 = 215.
    expected.Byte(9).Byte(8).Byte(7).Byte(6).Byte(5).Dword(1).Dword(2).Dword(3).Dword(4).Dword(5).Dword(6);
    expected.Dword(12).Dword(13).Dword(0).Dword(16).Dword(0).Dword(8);
    ASSERT_EQ(1u, mLink->mSent.size());
    EXPECT_EQ(WithSentContext(expected, 0), Sent(0));
    // The five characters of the user's name travel as six, the last a NUL.
    EXPECT_EQ(6, Sent(0)[8]);
    EXPECT_EQ(0, Sent(0)[42] | Sent(0)[43]);
    EXPECT_EQ(1u, LogCount(L"Sell Id: 31, Count: 2"));

    // The answer carries the request serial and gets the caller's context back.
    const _dword serial = SentContext(0);
    EXPECT_NE(77u, serial);
    Deliver(Message().Header(2, serial).Dword(500).Dword(115100));
    EXPECT_EQ(std::vector<std::wstring>{ L"Sell result=115100 value=500 ctx=77" }, mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"HandleSellRes"));
    // Passing the time limit after the answer must add no event: the answer has to end the wait,
    // or the caller would get a second result for one sale.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(1u, mExchangeUI.mEvents.size());

    // A sale without an answer times out; its late answer still arrives.
    Forget();
    EXPECT_EQ(1u, Requests().SellItem(&item, 78));
    const _dword late = SentContext(0);
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    // The timeout reports context 0, not the caller's 78, so a handler cannot tell from the
    // context which sale timed out.
    EXPECT_EQ(std::vector<std::wstring>{ L"Sell result=30001 value=0 ctx=0" }, mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"[Timeout] OnSellRes"));
    Deliver(Message().Header(2, late).Dword(1).Dword(115101));
    // By now the serial no longer leads to context 78, so the late answer hands over the raw
    // serial instead.
    EXPECT_EQ(L"Sell result=115101 value=1 ctx=" + N(late), mExchangeUI.mEvents.back());
}

TEST_F(ExchangeTest, ASaleWithLongTextsFitsWhole)
{
    ExchangeItem item = TwoUnitItem();
    const std::wstring first(600, L'x');
    const std::wstring second(900, L'y');
    item.m_Text1 = first.c_str();
    item.m_Text2 = second.c_str();
    EXPECT_EQ(1u, Requests().SellItem(&item, 1));
    ASSERT_EQ(1u, mLink->mSent.size());
    const std::string& sent = mLink->mSent[0];
    // Axe grows by 597 characters and the empty text 2 by 900, two bytes each: 215 + 1194 + 1800 =
    // 3209.
    EXPECT_EQ(215u + 2 * (600 - 3) + 2 * 900, sent.size());
    // The entry at 50: text 2 right after its fixed part, then text 1.
    _dword count = 0;
    std::memcpy(&count, sent.data() + 50 + 36, 4);
    EXPECT_EQ(901u, count);
    EXPECT_EQ('y', sent[50 + 60 + 2 * 899]);
    EXPECT_EQ('x', sent[50 + 60 + 1802 + 2 * 599]);
}

TEST_F(ExchangeTest, APurchaseWritesItsTextsInOrderAndItsFailedIdsComeBackWithinTheirLength)
{
    const ExchangeEntry entries[] = { { { 1, 2, 3 } }, { { 4, 5, 6 } } };
    EXPECT_EQ(1u, Requests().BuyItem(entries, 2, 0, L"Hi", L"T"));
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=8388608 proto=15 version=1 length=104 route=3" },
              mLink->mCalls);
    Message expected = Message().Byte(3).Byte(1).Word(0).Dword(0).Dword(0);
    // The pairs start at 12, behind the account the purchase is for, and stand for user, session,
    // title, message and entries. The texts lie in another order: the title at 28 + 48 = 76
    // follows the message at 36 + 34 = 70. The entries start at 44 + 36 = 80 and take 2 * 12
    // bytes, which gives 104.
    expected.Dword(6).Dword(40).Dword(3).Dword(44).Dword(2).Dword(48).Dword(3).Dword(34).Dword(2).Dword(36);
    expected.Units(L"Alice").Word(0).Units(L"S1").Word(0).Units(L"Hi").Word(0).Units(L"T").Word(0);
    for (_dword value = 1; value <= 6; value++)
        expected.Dword(value);
    EXPECT_EQ(WithSentContext(expected, 0), Sent(0));
    EXPECT_EQ(1u, LogCount(L"BuyItem BufferSize: 182, NeedSize: 104"));
    EXPECT_EQ(1u, LogCount(L"BuyItem Count: 2, Title: T, Msg: Hi,GiftTo: 0"));

    // Two failed ids make 28 bytes; a byte less or more is dropped.
    const Message answer = Message().Header(4, SentContext(0)).Dword(115001).Dword(2).Dword(8).Dword(7).Dword(9);
    // The ids start at 12 + 8 = 20 and end at 28. With 27 bytes the second id is cut off and the
    // log shows -1 for the length; with 29 the ids fit, and the log names the 28 bytes they call
    // for.
    Message shorter = answer;
    shorter.mBytes.pop_back();
    Message longer = answer;
    longer.Byte(0);
    Deliver(shorter);
    Deliver(longer);
    EXPECT_TRUE(mExchangeUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"Length Should be -1, but 27, Function HandleBuyRes, Packet: EP_Buy_Res"));
    EXPECT_EQ(1u, LogCount(L"Length Should be 28, but 29, Function HandleBuyRes, Packet: EP_Buy_Res"));
    Deliver(answer);
    EXPECT_EQ(std::vector<std::wstring>{ L"Buy result=115001 failed=7,9," }, mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"HandleBuyRes, Failed Number: 2"));

    // Answered, it does not time out; unanswered, it does.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(1u, mExchangeUI.mEvents.size());
    EXPECT_EQ(1u, Requests().BuyItem(entries, 1, 5, _null, _null));
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(L"Buy result=30001 failed=", mExchangeUI.mEvents.back());
}

TEST_F(ExchangeTest, AGiftToABlankNameIsAPurchaseAndAnyOtherNameIsLookedUpFirst)
{
    const ExchangeEntry entries[] = { { { 1, 2, 3 } } };
    // Reads the account that a sent purchase is for, the dword right behind the 8-byte header. 0
    // stands for a purchase for the user.
    const auto giftTo = [this](size_t index) {
        _dword account = 0;
        std::memcpy(&account, Sent(index).data() + 8, 4);
        return account;
    };

    // Blanks, and no name at all, buy for the user without a lookup.
    AssertRecorder asserts;
    EXPECT_EQ(1u, Requests().GiftItem(entries, 1, L"   ", L"m", L"t"));
    EXPECT_EQ(1u, Requests().GiftItem(entries, 1, _null, L"m", L"t"));
    EXPECT_TRUE(asserts.Reported(L"receiver"));
    ASSERT_EQ(2u, mLink->mCalls.size());
    for (size_t i = 0; i < 2; i++)
    {
        EXPECT_EQ(L"ByType type=8388608 proto=15 version=1 length=90 route=3", mLink->mCalls[i]);
        EXPECT_EQ(0u, giftTo(i));
    }

    // A name the account service knows: the purchase goes to that account.
    Forget();
    EXPECT_EQ(1u, Requests().GiftItem(entries, 1, L"Ann", L"m", L"t"));
    // Just the lookup is out at this point; the purchase waits until the account is known.
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=4 proto=4 version=1 length=40 route=3" }, mLink->mCalls);
    Deliver(Message().Header(17, SentContext(0)).Text(L"Ann", 16).Dword(21), APClient::_PROTO_TYPE);
    ASSERT_EQ(2u, mLink->mSent.size());
    EXPECT_EQ(L"ByType type=8388608 proto=15 version=1 length=90 route=3", mLink->mCalls[1]);
    EXPECT_EQ(21u, giftTo(1));
    EXPECT_EQ(1u, LogCount(L"BuyItem Count: 1, Title: t, Msg: m,GiftTo: 21"));

    // A name it does not know: 115004 with no failed ids, and nothing to the
    // exchange.
    Forget();
    EXPECT_EQ(1u, Requests().GiftItem(entries, 1, L"Nobody", L"m", L"t"));
    Deliver(Message().Header(17, SentContext(0)).Text(L"Nobody", 16).Dword(0), APClient::_PROTO_TYPE);
    // Account 0 in the answer means that the name is unknown. Passing it on would turn the gift
    // into a purchase for the sender, since 0 in a purchase means just that. The one message sent
    // is the lookup.
    EXPECT_EQ(1u, mLink->mSent.size());
    EXPECT_EQ(std::vector<std::wstring>{ L"Buy result=115004 failed=" }, mExchangeUI.mEvents);
}

TEST_F(ExchangeTest, AQueryHandsOverEveryItemReadByItsOffsets)
{
    const ExchangeEntry filter[] = { { { 7, 8, 9 } } };
    EXPECT_EQ(1u, Requests().QueryItem(5, 10, filter, 1, 66));
    // Unlike a sale or a purchase, a query sends the caller's own context, here 66, in its header.
    // The filter lies at 16 + 8 = 24.
    EXPECT_EQ(Bytes(Message().Byte(5).Byte(1).Word(0).Dword(66).Dword(5).Dword(10).Dword(1).Dword(8).Dword(7).Dword(
                  8).Dword(9)),
              Sent(0));
    EXPECT_EQ(1u, LogCount(L"QueryItem, offset: 5, number: 10, count: 1"));

    // The second item's text 2 is empty and its offset points nowhere: it is
    // not read.
    Message plain = ItemEntry(40, { Z(L"Bow"), L"", Z(L"Bo"), Z(L"S9") }, {});
    // In an entry, 36 is the pair of text 2 and 4 more is its offset. The count is 0, so the
    // offset must neither be followed nor make the answer invalid.
    plain.Patch(36 + 4, 0x7FFFFFF0);
    const Message withUnits =
        ItemEntry(41, { Z(L"Cap"), Z(L"Red"), Z(L"Cy"), Z(L"S8") },
                  { UnitFields{ 5, 6, { { 1, 2 }, { 3, 4 } }, { 9, 8, 7 } }, UnitFields{ 7, 8, {}, {} } });
    AssertRecorder asserts;
    Deliver(QueryAnswer(66, { withUnits, plain }));
    EXPECT_FALSE(asserts.Reported(L"index < mNumber"));
    EXPECT_EQ(std::vector<std::wstring>{ L"Query number=2 value=9 ctx=66 [41:1,2,3,4:Cap:Red:Cy:S8{5,6,(1,2)(3,4),9.8.7.}"
                                         L"{7,8,,}] [40:1,2,3,4:Bow::Bo:S9]" },
              mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"HandleQueryItemRes, Number: 2"));

    // A text without its NUL ends at its count.
    Forget();
    Deliver(QueryAnswer(1, { ItemEntry(42, { L"Dirk", L"", L"", L"" }, {}) }));
    EXPECT_EQ(std::vector<std::wstring>{ L"Query number=1 value=9 ctx=1 [42:1,2,3,4:Dirk:::]" }, mExchangeUI.mEvents);
}

TEST_F(ExchangeTest, AQueryAnswerThatDoesNotHoldItsEntriesIsDropped)
{
    const Message entry =
        ItemEntry(40, { Z(L"Bow"), L"", Z(L"Bo"), Z(L"S9") }, { UnitFields{ 1, 2, { { 3, 4 } }, { 5 } } });
    // The session text, last in its entry, reaches one byte beyond the
    // message.
    Message beyond = QueryAnswer(1, { ItemEntry(40, { Z(L"Bow"), L"", Z(L"Bo"), Z(L"S9") }, {}) });
    beyond.mBytes.pop_back();
    // The data of the last unit, one byte, claims two.
    Message pastUnit = QueryAnswer(1, { entry });
    // The last unit takes 33 bytes: 24 fixed, 8 for its pair and 1 of data. Counting 33 back from
    // the end finds its start, and 16 further on is the count of its data.
    pastUnit.Patch(pastUnit.mBytes.size() - 33 + 16, 2);
    Message longer = QueryAnswer(1, { entry });
    longer.Byte(0);
    Message early = QueryAnswer(1, { entry });
    // The first entry starts at 24 and its pair for text 1 is at 28. An offset of 4 makes the text
    // start at 28 + 4 = 32 in the entry, among its own pairs and before the 60 bytes of the fixed
    // part end.
    early.Patch(24 + 28 + 4, 4);
    const struct
    {
        Message mMessage;
        const wchar_t* mLine;
    } cases[] = {
        { beyond, L"Length Should be -1" },
        { pastUnit, L"Length Should be -1" },
        { longer, L"Length Should be " },
        { early, L"Length Should be -1" },
        { Message().Header(6, 1).Dword(0).Dword(0).Dword(1), L"Length Should be 24, but 20" },
    };
    AssertRecorder asserts;
    for (const auto& c : cases)
    {
        mLog.mLines.clear();
        Deliver(c.mMessage);
        EXPECT_TRUE(mExchangeUI.mEvents.empty());
        ASSERT_EQ(1u, mLog.mLines.size());
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(c.mLine)) << mLog.mLines[0];
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Function HandleQueryItemRes, Packet: EP_QueryItem_Res"));
    }
    // The length check itself has to turn down the early offset; following it would trip this
    // assertion.
    EXPECT_FALSE(asserts.Reported(L"mOffset >= sizeof( *this )"));
}

TEST_F(ExchangeTest, AWithdrawalSendsItsPairsAndItsAnswerHandsThePairsAtTwentyFirst)
{
    Tessik::Array<ExchangeItemPair> pairs;
    pairs.Append(ExchangeItemPair{ 1, 2 });
    pairs.Append(ExchangeItemPair{ 3, 4 });
    EXPECT_EQ(1u, Requests().WithdrawItem(8, 9, 500, &pairs));
    EXPECT_EQ(Bytes(Message().Byte(12).Byte(1).Word(0).Dword(0).Dword(8).Dword(9).Dword(500).Dword(2).Dword(8).Dword(
                  1).Dword(2).Dword(3).Dword(4)),
              Sent(0));
    EXPECT_EQ(1u, LogCount(L"Withdraw Item Count: 2, money: 500"));
    EXPECT_EQ(1u, Requests().WithdrawItem(8, 9, 0, _null));
    EXPECT_EQ(28u, Sent(1).size());

    // The pair fields stand at 12 and 20, so they point to 12 + 16 = 28, where (1,2) lies, and to
    // 20 + 16 = 36, where the other two lie. The callback gets the field at 20 as its first list.
    Deliver(Message().Header(13, 0).Dword(700).Dword(1).Dword(16).Dword(2).Dword(16).Dword(1).Dword(2).Dword(3).Dword(
        4).Dword(5).Dword(6));
    EXPECT_EQ(std::vector<std::wstring>{ L"Withdraw money=700 first=(3,4)(5,6) second=(1,2)" }, mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"HandleOperateRes, money: 700"));

    // Counts whose 32-bit sum of pairs wraps to nothing do not make 28 bytes
    // a whole answer.
    Forget();
    // Each count times 8 bytes is 0x80000000, and the two add up to 2^32, which is 0 in 32 bits.
    // Both offsets point at 28, the end of the message, so a 32-bit length would come to exactly
    // 28 and pass.
    Deliver(Message().Header(13, 0).Dword(700).Dword(0x10000000).Dword(16).Dword(0x10000000).Dword(8));
    EXPECT_TRUE(mExchangeUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"Length Should be -1, but 28, Function HandleWithdrawItemRes"));
}

TEST_F(ExchangeTest, CancelAndPolicyAreAskedAndAnswered)
{
    EXPECT_EQ(1u, Requests().CancelItem(5, 33));
    EXPECT_EQ(1u, Requests().QueryPolicy());
    // The extra parentheses stop the macro from splitting its argument at the comma between the
    // strings, as braces do not shield commas from the preprocessor.
    EXPECT_EQ((std::vector<std::wstring>{ L"ByType type=8388608 proto=15 version=1 length=12 route=3",
                                          L"ByType type=8388608 proto=15 version=1 length=8 route=3" }),
              mLink->mCalls);
    EXPECT_EQ(Bytes(Message().Byte(14).Byte(1).Word(0).Dword(33).Dword(5)), Sent(0));
    EXPECT_EQ(Bytes(Message().Byte(16).Byte(1).Word(0).Dword(0)), Sent(1));
    EXPECT_EQ(1u, LogCount(L"Cancel Item: 5"));
    EXPECT_EQ(1u, LogCount(L"QueryPolicy"));

    Deliver(Message().Header(15, 33).Dword(5).Dword(115200));
    Deliver(Message().Header(17, 0).Dword(3).Dword(4));
    EXPECT_EQ((std::vector<std::wstring>{ L"Cancel result=115200 item=5", L"Policy 3,4" }), mExchangeUI.mEvents);
    EXPECT_EQ(1u, LogCount(L"HandleCancel ItemID: 5"));
    EXPECT_EQ(1u, LogCount(L"HandleQueryPolicyRes, 3"));
}

TEST_F(ExchangeTest, FixedAnswersOfAnotherLengthAndUnknownOpsAreDropped)
{
    const struct
    {
        _byte mOp;
        const wchar_t* mNames;
    } cases[] = {
        { 2, L"Function HandleSellRes, Packet: EP_Sell_Res" },
        { 15, L"Function HandleCancelItemRes, Packet: EP_Cancel_Res" },
        { 17, L"Function HandleQueryPolicyRes, Packet: EP_Query_Policy_Res" },
    };
    for (const auto& c : cases)
    {
        Message shorter = Message().Header(c.mOp, 0).Dword(1).Byte(0).Byte(0).Byte(0);
        Message longer = Message().Header(c.mOp, 0).Dword(1).Dword(2).Byte(0);
        mLog.mLines.clear();
        Deliver(shorter);
        Deliver(longer);
        EXPECT_TRUE(mExchangeUI.mEvents.empty());
        ASSERT_EQ(2u, mLog.mLines.size());
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(std::wstring(L"Length Should be 16, but 15, ") + c.mNames));
        EXPECT_NE(std::wstring::npos, mLog.mLines[1].find(std::wstring(L"Length Should be 16, but 17, ") + c.mNames));
    }
    mLog.mLines.clear();
    Deliver(Message().Header(9, 0));
    EXPECT_EQ(1u, LogCount(L"ERROR PT: EP(15), Unknown Oper: 9"));
}

TEST_F(ExchangeTest, RequestsWhoseSizeNoMessageHoldsAreRefusedBeforeAnythingIsRead)
{
    const ExchangeEntry entry = { { 1, 2, 3 } };
    // 12 bytes times these counts wrap to a few bytes in 32 bits.
    EXPECT_EQ(0u, Requests().BuyItem(&entry, 0x15555556, 0, L"m", L"t"));
    // 357913942 * 12 is 4294967304, which is 8 in 32 bits. The log shows the full sum, here with
    // 24 fixed bytes 4294967328, so the size has to be added up in more than 32 bits.
    EXPECT_EQ(0u, Requests().QueryItem(0, 1, &entry, 0x15555556, 1));
    EXPECT_EQ(0u, Requests().GiftItem(&entry, 0x15555556, L" ", L"m", L"t"));
    EXPECT_EQ(0u, Requests().GiftItem(&entry, 0x15555556, L"Ann", L"m", L"t"));
    EXPECT_EQ(0u, Requests().SellItem(_null, 1));
    // Not even the lookup for Ann went out: a gift has its count checked before the account is
    // asked for.
    EXPECT_TRUE(mLink->mCalls.empty());
    EXPECT_EQ(1u, LogCount(L"GiftItem, Count: 357913942, Not Built"));
    // Two lines, because the gift to a blank name is refused in BuyItem, while the one to Ann is
    // stopped in GiftItem.
    EXPECT_EQ(2u, LogCount(L"BuyItem, Size: 4294967458, Not Built"));
    EXPECT_EQ(1u, LogCount(L"QueryItem, Size: 4294967328, Not Built"));
    EXPECT_EQ(1u, LogCount(L"Sell, No Item"));
}

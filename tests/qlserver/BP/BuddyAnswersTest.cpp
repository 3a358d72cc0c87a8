// The buddy client's answers and notices: each as the user hears of it, and
// each checked against its length at the end of readable memory.
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include <cstring>
#include <string>

using namespace QLClientHelper1;

namespace
{

struct AnswerCase
{
    const char* mName;
    Message (*mMessage)();
    const wchar_t* mEvent;
};

Message Invitation(_dword kind, const char* extra)
{
    Message message;
    const _dword extraLength = (_dword) std::strlen(extra);
    message.Header(13, 0).Dword(44).Dword(55).Byte((_byte) kind).Zeros(3).Dword(4 + 116 + extraLength).Dword(kind);
    message.Dword(900).Dword(kind == 2 ? 1 : 0).Dword(7).Byte(3).Zeros(3).Dword(12).Text(L"Hall", 32).Text(L"pw", 16);
    for (const char* c = extra; *c != 0; c++)
        message.Byte((_byte) *c);
    return message.Zeros(3);
}

Message Chat()
{
    Message message;
    message.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 6).Dword(3).Units(L"hi").Word(0);
    return message.Zeros(3);
}

Message Relay()
{
    Message message;
    message.Header(22, 0).Dword(44).Zeros(64).Dword(17).Dword(3).Dword(8);
    return message.Byte('a').Byte('b').Byte('c');
}

// A UTF-16 array header of count units at offset (from the array).
Message& TextArray(Message& message, _dword count, _dword offset)
{
    return message.Dword(count).Dword(offset);
}

// Op 26 of type 3: the four texts and 4 content bytes after the fixed part.
Message ValueMessage()
{
    Message message;
    message.Header(26, 0).Dword(70).Dword(3).Dword(8).Dword(9);
    TextArray(message, 2, 40);  // at 24, data at 64
    TextArray(message, 0, 8);
    TextArray(message, 3, 28);  // at 40, data at 68
    TextArray(message, 0, 8);
    message.Dword(4).Dword(18);  // at 56, data at 74
    message.Units(L"Al").Units(L"Mi").Word(0).Dword(1234);
    return message;
}

Message Headers()
{
    Message message;
    message.Header(27, 0).Dword(2).Dword(8);
    message.Dword(1).Dword(0).Dword(0).Dword(500).Dword(3).Dword(0).Dword(0).Dword(3).Dword(8).Units(L"Hi").Word(0);
    message.Dword(2).Dword(0).Dword(0).Dword(600).Dword(1).Dword(0).Dword(0).Dword(0).Dword(8);
    return message;
}

const AnswerCase sAnswers[] = {
    { "login", [] { return Message().Header(2, 9).Dword(0); }, L"Login ctx=9 result=0 server=5" },
    { "modify add", [] { return Message().Header(8, 3).Dword(21).Byte(1).Zeros(3).Dword(108020); },
      L"Add ctx=3 result=108020 buddy=21 zero=0" },
    { "modify remove", [] { return Message().Header(8, 3).Dword(21).Byte(2).Zeros(3).Dword(108020); },
      L"Remove ctx=3 result=108020 buddy=21 zero=0" },
    { "black list add", [] { return Message().Header(8, 3).Dword(21).Byte(4).Zeros(3).Dword(1); },
      L"Add ctx=3 result=1 buddy=21 zero=0" },
    { "black list remove", [] { return Message().Header(8, 3).Dword(21).Byte(5).Zeros(3).Dword(1); },
      L"Remove ctx=3 result=1 buddy=21 zero=0" },
    { "list", [] { return BuddyList(3, 1, { { 21, 1 } }); }, L"List sync=1 total=3 21::1:1" },
    { "state", [] { return BuddyState(21, 0x2, 0, { 'x', 'y' }); }, L"State buddy=21 mask=0x2 status=0 buffer=xy" },
    { "configure", [] { return Message().Header(12, 77).Dword(0); }, L"Configure ctx=77 result=0" },
    { "invitation", [] { return Invitation(1, "ex"); },
      L"Invite room=900 server=7 from=44 value=12 name=Hall byte=3 password=pw extra=ex" },
    { "invitation answer", [] { return Invitation(2, ""); }, L"Answer room=900 server=7 from=44 answer=1 extra=-" },
    { "chat", Chat, L"Chat from=44 text=hi" },
    { "relay", Relay, L"Relay from=44 value=17 data=abc" },
    { "relay answer", [] { return Message().Header(23, 0).Dword(44).Zeros(64).Dword(108060); },
      L"RelayRes result=108060 user=44" },
    { "stored message", ValueMessage,
      L"Message id=70 type=3 values=8,9 sender=Al second= title=Mi fourth= value=1234" },
    { "headers", Headers, L"Headers 1:Hi:500:3 2::600:1" },
    { "deleted", [] { return Message().Header(29, 0).Dword(70).Dword(0); }, L"Deleted result=0 id=70 one=1" },
};

}

TEST_F(BuddyTest, EachAnswerReachesTheUserAndIsCheckedAgainstItsLength)
{
    for (const AnswerCase& answer : sAnswers)
    {
        SCOPED_TRACE(answer.mName);
        mBuddyUI.mEvents.clear();
        Deliver(answer.mMessage());
        ASSERT_EQ(1u, mBuddyUI.mEvents.size());
        EXPECT_EQ(answer.mEvent, mBuddyUI.mEvents[0]);
        ExpectLengthChecked(answer.mMessage());
    }
}

TEST_F(BuddyTest, TheLoginAnswersServerBecomesTheOneRequestsGoTo)
{
    const QLFC::QLUID other = ServerID(0, 9);
    const Message answer = Message().Header(2, 1).Dword(0);
    Packets().OnReceive(&other, answer.mBytes.data(), (_dword) answer.mBytes.size(), BuddyClient::_PROTO_TYPE, 1);
    EXPECT_EQ(9u, Requests().GetBuddyServerID());
    Requests().Logout();
    ASSERT_FALSE(mLink->mCalls.empty());
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=9 proto=7 version=1 length=8")) << mLink->mCalls.back();
}

TEST_F(BuddyTest, AnUnknownOperationIsLoggedAndDropped)
{
    Deliver(Message().Header(40, 0));
    EXPECT_TRUE(mBuddyUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"ERROR PT: BP(7), Unknown Oper: 40"));
}

TEST_F(BuddyTest, LengthsThatWouldWrapInThirtyTwoBitsFailTheCheck)
{
    // 27 + 0xFFFFFFFF wraps to 26 in 32 bits.
    for (_byte op : { (_byte) 6, (_byte) 13 })
    {
        SCOPED_TRACE(op);
        mLog.mLines.clear();
        Deliver(Message().Header(op, 0).Dword(44).Dword(55).Dword(3).Dword(0xFFFFFFFF).Word(0));
        EXPECT_TRUE(mBuddyUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Length Should be "));
    }
}

TEST_F(BuddyTest, RelayDataWhoseCountExceedsTheBytesPresentFailsTheCheck)
{
    Message relay = Relay();
    relay.Patch(80, 4);
    Deliver(relay);
    EXPECT_TRUE(mBuddyUI.mEvents.empty());
    EXPECT_EQ(1u, LogCount(L"Length Should be "));
}

TEST_F(BuddyTest, AnArrayWhoseElementsWouldStartInsideItsHeaderIsDroppedWithoutAnAssertion)
{
    struct
    {
        const char* mName;
        Message (*mMessage)();
        size_t mOffsetField;
    } const cases[] = {
        { "relay data", Relay, 84 },
        { "stored message sender", ValueMessage, 28 },
        { "stored message title", ValueMessage, 44 },
        { "stored message content", ValueMessage, 60 },
        { "header list", Headers, 12 },
        { "header title", Headers, 48 },
    };
    for (const auto& c : cases)
    {
        for (_dword offset = 0; offset < 8; offset++)
        {
            SCOPED_TRACE(std::string(c.mName) + " offset " + std::to_string(offset));
            Message message = c.mMessage();
            message.Patch(c.mOffsetField, offset);
            mBuddyUI.mEvents.clear();
            mLog.mLines.clear();
            AssertRecorder asserts;
            Deliver(message);
            EXPECT_FALSE(asserts.Reported(L"mOffset >= sizeof( *this )"));
            EXPECT_TRUE(mBuddyUI.mEvents.empty()) << mBuddyUI.mEvents.front();
            ASSERT_EQ(1u, mLog.mLines.size());
            EXPECT_EQ(0u, mLog.mLines[0].find(L"Length Should be ")) << mLog.mLines[0];
        }
    }
}

TEST_F(BuddyTest, BuddyDataShorterThanItsKindNeedsIsDropped)
{
    struct
    {
        _dword mKind;
        _dword mSize;
    } const cases[] = { { 3, 0 }, { 3, 3 }, { 1, 119 }, { 2, 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mKind * 1000 + c.mSize);
        mLog.mLines.clear();
        Message message;
        message.Header(13, 0).Dword(44).Dword(55).Byte((_byte) c.mKind).Zeros(3).Dword(c.mSize);
        if (c.mSize >= 4)
            message.Dword(c.mKind).Zeros(c.mSize - 4);
        else
            message.Zeros(c.mSize);
        message.Zeros(3);
        Deliver(message);
        EXPECT_TRUE(mBuddyUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Data Too Short"));
    }
}

TEST_F(BuddyTest, ChatTextIsKeptWithinItsBytesAndTo255Characters)
{
    // Three units without a NUL, then the slack bytes of the message.
    Message unterminated;
    unterminated.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 6).Dword(3).Units(L"abc");
    Deliver(unterminated.Zeros(3));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Chat from=44 text=abc", mBuddyUI.mEvents[0]);

    const std::wstring longText(300, L'z');
    Message longer;
    longer.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 600).Dword(3).Units(longText.c_str());
    mBuddyUI.mEvents.clear();
    Deliver(longer.Zeros(3));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Chat from=44 text=" + std::wstring(255, L'z'), mBuddyUI.mEvents[0]);
}

TEST_F(BuddyTest, StoredMessageContentIsReadByTypeWithinItsBytes)
{
    // Type 3 with two content bytes: no value, a line.
    Message shortValue = ValueMessage();
    shortValue.mBytes.resize(shortValue.mBytes.size() - 2);
    shortValue.Patch(56, 2);
    Deliver(shortValue);
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Message id=70 type=3 values=8,9 sender=Al second= title=Mi fourth= value=0", mBuddyUI.mEvents[0]);
    EXPECT_EQ(1u, LogCount(L"Content Too Short: 2"));

    // Another type: the error line, no content.
    Message other = ValueMessage();
    other.Patch(12, 9);
    mBuddyUI.mEvents.clear();
    Deliver(other);
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_NE(std::wstring::npos, mBuddyUI.mEvents[0].find(L"type=9"));
    EXPECT_EQ(1u, LogCount(L"Message Type Error: 9"));
}

namespace
{

// Op 26 of type 1 whose content is an item list of one item without units,
// with text 1 "Axe" and the user name "Bo".
Message ItemMessage(_dword itemCount)
{
    Message item;
    item.Dword(31).Dword(1).Dword(2).Dword(3).Dword(4);
    item.Dword(0).Dword(8);           // units at 20
    item.Dword(4).Dword(32);          // text 1 at 28, data at 60
    item.Dword(0).Dword(8);           // text 2 at 36
    item.Dword(3).Dword(24);          // user at 44, data at 68
    item.Dword(0).Dword(8);           // session at 52
    item.Units(L"Axe").Word(0).Units(L"Bo").Word(0);
    Message content;
    content.Dword(itemCount).Dword(8);
    content.mBytes.insert(content.mBytes.end(), item.mBytes.begin(), item.mBytes.end());
    Message message;
    message.Header(26, 0).Dword(70).Dword(1).Dword(0).Dword(0);
    for (int i = 0; i < 4; i++)
        message.Dword(0).Dword(8);
    message.Dword((_dword) content.mBytes.size()).Dword(8);
    message.mBytes.insert(message.mBytes.end(), content.mBytes.begin(), content.mBytes.end());
    return message;
}

}

TEST_F(BuddyTest, StoredMessageItemsAreReadAndAListBeyondTheContentIsDropped)
{
    Deliver(ItemMessage(1));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Message id=70 type=1 values=0,0 sender= second= title= fourth= value=0 item=31:Axe:Bo:units=0",
              mBuddyUI.mEvents[0]);
    ExpectLengthChecked(ItemMessage(1));

    mBuddyUI.mEvents.clear();
    Deliver(ItemMessage(2));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(std::wstring::npos, mBuddyUI.mEvents[0].find(L"item="));
    EXPECT_EQ(1u, LogCount(L"Item List Beyond Content"));
}

TEST_F(BuddyTest, AConfigurationAnswerTakesItsPendingRequestByHandle)
{
    const _dword handle = Requests().ConfigBuddyStatus(0x2, 1, "ab", 2);
    EXPECT_NE(0u, handle);
    EXPECT_EQ(1u, Client().PendingConfigCount());
    Deliver(Message().Header(12, handle + 1).Dword(0));
    EXPECT_EQ(1u, LogCount(L"HandleConfigureRes error Callback"));
    EXPECT_EQ(1u, Client().PendingConfigCount());
    Deliver(Message().Header(12, handle).Dword(0));
    EXPECT_EQ(0u, Client().PendingConfigCount());
    ASSERT_EQ(2u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Configure ctx=" + std::to_wstring(handle) + L" result=0", mBuddyUI.mEvents[1]);
}

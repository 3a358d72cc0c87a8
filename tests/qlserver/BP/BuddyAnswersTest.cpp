// The buddy client's answers and notices: each as the user hears of it, and
// each checked against its length at the end of readable memory.
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include <string>

using namespace QLClientHelper1;

TEST_F(BuddyTest, EachAnswerReachesTheUserAndIsCheckedAgainstItsLength)
{
    for (const AnswerSample& answer : BuddyAnswerSamples())
    {
        SCOPED_TRACE(answer.mName);
        mBuddyUI.mEvents.clear();
        Deliver(answer.mMessage);
        // One event and no more for each sample; the check also keeps the index below within the
        // list.
        ASSERT_EQ(1u, mBuddyUI.mEvents.size());
        EXPECT_EQ(answer.mEvent, mBuddyUI.mEvents[0]);
        ExpectLengthChecked(answer.mMessage);
    }
}

TEST_F(BuddyTest, TheLoginAnswersServerBecomesTheOneRequestsGoTo)
{
    const QLFC::QLUID other = ServerID(0, 9);
    const Message answer = Message().Header(2, 1).Dword(0);
    // The packet handler is called directly so that the answer can come from a server of the
    // test's choosing, here number 9.
    Packets().OnReceive(&other, answer.mBytes.data(), (_dword) answer.mBytes.size(), BuddyClient::_PROTO_TYPE, 1);
    EXPECT_EQ(9u, Requests().GetBuddyServerID());
    Requests().Logout();
    ASSERT_FALSE(mLink->mCalls.empty());
    // Logout is a bare head of 8 bytes. Its target shows that the new server is really used for
    // sending and not just stored.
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
        // The message has 8 + 4 * 4 + 2 = 26 bytes, exactly the wrapped sum, so a check done in 32
        // bits would accept it.
        Deliver(Message().Header(op, 0).Dword(44).Dword(55).Dword(3).Dword(0xFFFFFFFF).Word(0));
        EXPECT_TRUE(mBuddyUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Length Should be "));
    }
}

TEST_F(BuddyTest, RelayDataWhoseCountExceedsTheBytesPresentFailsTheCheck)
{
    Message relay = RelayedData();
    // Only the count at byte 80 is changed; the message keeps its size and so lacks the bytes that
    // the count asks for.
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
        // A function and not a message, so that each round patches a fresh copy.
        Message (*mMessage)();
        // Where in the message the array's offset is stored, counted from the first byte.
        size_t mOffsetField;
    } const cases[] = {
        { "relay data", RelayedData, 84 },
        { "stored message sender", StoredValueMessage, 28 },
        { "stored message title", StoredValueMessage, 44 },
        { "stored message content", StoredValueMessage, 60 },
        { "header list", MessageHeaders, 12 },
        { "header title", MessageHeaders, 48 },
    };
    for (const auto& c : cases)
    {
        // Each offset from 0 to 7 would place the first element inside the array's own header.
        for (_dword offset = 0; offset < 8; offset++)
        {
            SCOPED_TRACE(std::string(c.mName) + " offset " + std::to_string(offset));
            Message message = c.mMessage();
            message.Patch(c.mOffsetField, offset);
            mBuddyUI.mEvents.clear();
            mLog.mLines.clear();
            // Made anew before each delivery, so it hears only the assertions of this message.
            AssertRecorder asserts;
            Deliver(message);
            // The offset has to be refused by the length check before the array is used, since its
            // own code asserts on such an offset.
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
        // Kind and size in one number: 3003 is kind 3 with 3 bytes.
        SCOPED_TRACE(c.mKind * 1000 + c.mSize);
        mLog.mLines.clear();
        Message message;
        // The stated size agrees with the bytes that follow, so the length check passes and only
        // the minimum for the kind can fail.
        message.Header(13, 0).Dword(44).Dword(55).Byte((_byte) c.mKind).Zeros(3).Dword(c.mSize);
        // The data begins with the kind once more, as four bytes. Sizes 0 and 3 have no room for
        // it and get zeros only.
        if (c.mSize >= 4)
            message.Dword(c.mKind).Zeros(c.mSize - 4);
        else
            message.Zeros(c.mSize);
        // With these three bytes the message reaches the required 27 + size, for example 31 for
        // kind 2 with 4 bytes.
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
    // The size 4 + 6 covers the repeated kind and three units of two bytes, so the text ends where
    // the data does.
    unterminated.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 6).Dword(3).Units(L"abc");
    Deliver(unterminated.Zeros(3));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Chat from=44 text=abc", mBuddyUI.mEvents[0]);

    const std::wstring longText(300, L'z');
    Message longer;
    // Here 300 units take 600 bytes. All of them are present, so the cut to 255 comes from the
    // limit on the text and not from the length.
    longer.Header(13, 0).Dword(44).Dword(55).Byte(3).Zeros(3).Dword(4 + 600).Dword(3).Units(longText.c_str());
    mBuddyUI.mEvents.clear();
    Deliver(longer.Zeros(3));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Chat from=44 text=" + std::wstring(255, L'z'), mBuddyUI.mEvents[0]);
}

TEST_F(BuddyTest, StoredMessageContentIsReadByTypeWithinItsBytes)
{
    // Type 3 with two content bytes: no value, a line.
    Message shortValue = StoredValueMessage();
    shortValue.mBytes.resize(shortValue.mBytes.size() - 2);
    // The content's size is lowered together with the bytes removed above. Otherwise the message
    // would fail the length check and never reach the reading of its content.
    shortValue.Patch(56, 2);
    Deliver(shortValue);
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    // The message is still reported with its other fields, and the value falls back to 0.
    EXPECT_EQ(L"Message id=70 type=3 values=8,9 sender=Al second= title=Mi fourth= value=0", mBuddyUI.mEvents[0]);
    EXPECT_EQ(1u, LogCount(L"Content Too Short: 2"));

    // Another type: the error line, no content.
    Message other = StoredValueMessage();
    // Byte 12 holds the message's type.
    other.Patch(12, 9);
    mBuddyUI.mEvents.clear();
    Deliver(other);
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_NE(std::wstring::npos, mBuddyUI.mEvents[0].find(L"type=9"));
    EXPECT_EQ(1u, LogCount(L"Message Type Error: 9"));
}

TEST_F(BuddyTest, StoredMessageItemsAreReadAndAListBeyondTheContentIsDropped)
{
    Deliver(StoredItemMessage(1));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    EXPECT_EQ(L"Message id=70 type=1 values=0,0 sender= second= title= fourth= value=0 item=31:Axe:Bo:units=0",
              mBuddyUI.mEvents[0]);
    ExpectLengthChecked(StoredItemMessage(1));

    mBuddyUI.mEvents.clear();
    Deliver(StoredItemMessage(2));
    ASSERT_EQ(1u, mBuddyUI.mEvents.size());
    // Not even the first item is shown when the list runs past the content, though the message
    // itself is still reported.
    EXPECT_EQ(std::wstring::npos, mBuddyUI.mEvents[0].find(L"item="));
    EXPECT_EQ(1u, LogCount(L"Item List Beyond Content"));
}

TEST_F(BuddyTest, AConfigurationAnswerTakesItsPendingRequestByHandle)
{
    const _dword handle = Requests().ConfigBuddyStatus(0x2, 1, "ab", 2);
    EXPECT_NE(0u, handle);
    EXPECT_EQ(1u, Client().PendingConfigCount());
    // An answer with a handle that nobody waits for is logged and leaves the real request pending.
    Deliver(Message().Header(12, handle + 1).Dword(0));
    EXPECT_EQ(1u, LogCount(L"HandleConfigureRes error Callback"));
    EXPECT_EQ(1u, Client().PendingConfigCount());
    Deliver(Message().Header(12, handle).Dword(0));
    EXPECT_EQ(0u, Client().PendingConfigCount());
    ASSERT_EQ(2u, mBuddyUI.mEvents.size());
    // Two events have arrived by now; the later one belongs to the answer with the right handle,
    // which it carries as its context.
    EXPECT_EQ(L"Configure ctx=" + std::to_wstring(handle) + L" result=0", mBuddyUI.mEvents[1]);
}

// The buddy requests of the framework's request face: what each sends, where
// it goes and its send line; the by-name flows through the account service.
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include <algorithm>
#include <cstring>

using namespace QLClientHelper1;

namespace
{

// One request with all that it must cause. The calls and builders are plain function pointers,
// which lambdas without captures convert to.
struct RequestCase
{
    const char* mName;
    void (*mCall)(IUIProcessor& requests);
    Message (*mExpected)();
    // Compared as the start of the link call, so a case can stop at the server id or go on to name
    // the protocol and length.
    const wchar_t* mCall0;
    const wchar_t* mLine;
};

// The context comes before the buddy id here, while the black list requests take the buddy first:
// AddToBlackList(7, 9) becomes Modify(9, 7, 4). Type 1 adds, 2 removes, 4 and 5 do the same for
// the black list. The three zeros fill the type byte up to four bytes.
Message Modify(_dword context, _dword buddyID, _byte type)
{
    return Message().Byte(7).Byte(2).Word(0).Dword(context).Dword(buddyID).Byte(type).Zeros(3);
}

Message InvitationRequest()
{
    Message message;
    // The size counts the leading 1 (4 bytes), the fixed record and the two extra bytes. The
    // record is 116 bytes: five fields of 4, then 32 and 16 characters of 2 bytes each, 20 + 64 +
    // 32. The three zeros at the message's end are not counted.
    message.Header(13, 0).Dword(0).Dword(55).Byte(1).Zeros(3).Dword(4 + 116 + 2).Dword(1);
    message.Dword(900).Dword(0).Dword(7).Byte(3).Zeros(3).Dword(12).Text(L"Hall", 32).Text(L"pw", 16);
    return message.Byte('e').Byte('x').Zeros(3);
}

Message AnswerRequest()
{
    Message message;
    // The same 116-byte record with a leading 2 and no extra bytes: three fields of 4 bytes and
    // 104 zeros. The answer 1 stands where the invitation has 0.
    message.Header(13, 0).Dword(0).Dword(55).Byte(2).Zeros(3).Dword(4 + 116).Dword(2);
    return message.Dword(900).Dword(1).Dword(7).Zeros(104).Zeros(3);
}

// Some arguments must not reach the message: the login's 77, and everything but the id 33 in the
// delete. A status buffer travels only with mask 0x2, so mask 0x1 sends length 0 for the same
// "ab". SetHidden(1) becomes mask 4 with status 4. The relay has 88 bytes before its data, hence
// 91 for "abc"; its 8 is the distance from the length field at byte 80 to the data at 88.
const RequestCase sRequests[] = {
    { "login", [](IUIProcessor& r) { r.LoginBuddyServer(9, 77, 2); },
      [] { return Message().Header(1, 9).Byte(2).Zeros(3).Dword(0).Zeros(3); }, L"ToServer id=5 proto=7",
      L"Login Server, InitStatus: 2, BufferLen: 0" },
    { "add", [](IUIProcessor& r) { r.AddBuddy(3, 21, L"Ann"); }, [] { return Modify(3, 21, 1); },
      L"ToServer id=5", L"Add Buddy 21 Ann" },
    { "remove", [](IUIProcessor& r) { r.RemoveBuddy(3, 21); }, [] { return Modify(3, 21, 2); }, L"ToServer id=5",
      L"Remove Buddy 21" },
    { "black list add", [](IUIProcessor& r) { r.AddToBlackList(7, 9); }, [] { return Modify(9, 7, 4); },
      L"ToServer id=5", L"Add 7 To Black List " },
    { "black list remove", [](IUIProcessor& r) { r.RemoveFromBlackList(7, 9); }, [] { return Modify(9, 7, 5); },
      L"ToServer id=5", L"Remove 7 From Black List " },
    { "logout", [](IUIProcessor& r) { r.Logout(); }, [] { return Message().Header(3, 0); }, L"ToServer id=5",
      L"Logout" },
    { "all messages", [](IUIProcessor& r) { r.QueryAllMessages(); }, [] { return Message().Header(25, 0).Dword(0); },
      L"ToServer id=5", L"QueryMessage, MessageID: 0" },
    { "message 0", [](IUIProcessor& r) { r.QueryMessage(0); }, [] { return Message().Header(25, 0).Dword(0); },
      L"ToServer id=5", L"QueryMessage, MessageID: 0" },
    { "delete", [](IUIProcessor& r) { r.DeleteMessage(1, 33, 2, 3); },
      [] { return Message().Header(28, 0).Dword(33); }, L"ToServer id=5", L"Delete Message: 33" },
    { "status with buffer", [](IUIProcessor& r) { r.ConfigBuddyStatus(0x2, 1, "ab", 2); },
      [] { return Message().Header(11, 0).Word(2).Byte(1).Byte(0).Dword(2).Byte('a').Byte('b').Zeros(3); },
      L"ToServer id=5", L"Config Buddy Type: 2, status: 1, bufferlen: 2" },
    { "status without buffer", [](IUIProcessor& r) { r.ConfigBuddyStatus(0x1, 1, "ab", 2); },
      [] { return Message().Header(11, 0).Word(1).Byte(1).Byte(0).Dword(0).Zeros(3); }, L"ToServer id=5",
      L"Config Buddy Type: 1, status: 1, bufferlen: 0" },
    { "hidden", [](IUIProcessor& r) { r.SetHidden(1); },
      [] { return Message().Header(11, 0).Word(4).Byte(4).Byte(0).Dword(0).Zeros(3); }, L"ToServer id=5",
      L"Config Buddy Type: 4, status: 4, bufferlen: 0" },
    { "invitation", [](IUIProcessor& r) { r.InviteBuddyToRoom(900, 7, 55, 3, 12, L"Hall", L"pw", "ex", 2); },
      InvitationRequest, L"ToServer id=5", L"Send Buddy Data, to: 55, len: 116" },
    { "invitation answer", [](IUIProcessor& r) { r.AnswerBuddyInvitation(900, 7, 55, 1, _null, 0); }, AnswerRequest,
      L"ToServer id=5", L"Send Buddy Data, to: 55, len: 116" },
    { "relay", [](IUIProcessor& r) { r.SendDataToUser(44, 17, "abc", 3); },
      [] { return Message().Byte(22).Byte(2).Word(0).Dword(0).Dword(44).Zeros(64).Dword(17).Dword(3).Dword(8).Byte('a').Byte('b').Byte('c'); },
      L"ByType type=128 proto=7 version=1 length=91 route=3", L"SendDataToUser 44, size: 91" },
};

// The context field of a status request is the pending handle: compared
// apart.
std::vector<_byte> WithoutContext(std::vector<_byte> bytes)
{
    // Only messages of type 11 lose their context; in the others it is still compared. The size
    // check keeps the fill inside a short message.
    if (bytes.size() >= 8 && bytes[0] == 11)
        std::fill(bytes.begin() + 4, bytes.begin() + 8, 0);
    return bytes;
}

// Where two byte strings first differ, for the failure message.
std::string FirstDifference(const std::vector<_byte>& expected, const std::vector<_byte>& actual)
{
    // Where one string is the start of the other, this stops at the shorter length, and a sent
    // byte is named only if there is one at that place.
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        i++;
    return "first difference at " + std::to_string(i) + " of " + std::to_string(expected.size()) + "/" +
           std::to_string(actual.size()) + (i < actual.size() ? ", sent " + std::to_string(actual[i]) : "");
}

}

TEST_F(BuddyTest, EachRequestSendsItsMessageWithItsLine)
{
    for (const RequestCase& request : sRequests)
    {
        SCOPED_TRACE(request.mName);
        // The fixture lives through the whole table, so what the last request left is cleared
        // before the counts below.
        mLink->mCalls.clear();
        mLink->mSent.clear();
        mLog.mLines.clear();
        request.mCall(Requests());
        ASSERT_EQ(1u, mLink->mSent.size());
        EXPECT_EQ(request.mExpected().mBytes, WithoutContext(LastSent())) << FirstDifference(request.mExpected().mBytes, WithoutContext(LastSent()));
        EXPECT_EQ(0u, mLink->mCalls.back().find(request.mCall0)) << mLink->mCalls.back();
        EXPECT_EQ(1u, LogCount(request.mLine));
    }
}

TEST_F(BuddyTest, AChatTextIsCutTo255CharactersAndItsNul)
{
    const std::wstring text(300, L'q');
    Requests().SendBuddyChat(55, text.c_str());
    const std::vector<_byte> sent = LastSent();
    // 24 bytes come before the payload and 3 zeros after it. The payload is 4 bytes and 256
    // characters of 2 bytes, 516 in all, and the size field at byte 20 must say so.
    ASSERT_EQ(27u + 516u, sent.size());
    _dword size = 0;
    std::memcpy(&size, &sent[20], 4);
    EXPECT_EQ(516u, size);
    // The text starts at byte 28, so its last kept character, index 254, is at 28 + 508 and the
    // NUL at 28 + 510.
    EXPECT_EQ('q', sent[28 + 254 * 2]);
    EXPECT_EQ(0, sent[28 + 255 * 2]);
    EXPECT_EQ(0, sent[28 + 255 * 2 + 1]);
}

TEST_F(BuddyTest, AddingByANameTheCacheKnowsSendsTheAddAtOnce)
{
    CacheName(21, L"Ann");
    EXPECT_EQ(1u, Requests().AddBuddyByName(L"Ann"));
    // By name the caller gives no context, so the add goes out with context 0. No lookup is sent
    // and nothing is left waiting.
    EXPECT_EQ(Modify(0, 21, 1).mBytes, LastSent());
    EXPECT_EQ(0u, Client().PendingByNameCount());
}

namespace
{

// The account service's answer to an id lookup of kind for name.
Message IDAnswer(_dword kind, const wchar_t* name, _dword accountID)
{
    // The kind travels in the context field and tells which waiting requests the answer is for: 4
    // for adds, 3 for data.
    return Message().Header(17, kind).Text(name, 16).Dword(accountID);
}

}

TEST_F(BuddyTest, AddingAnUnknownNameWaitsForTheAccountServiceAndReportsANameItDoesNotKnow)
{
    Requests().AddBuddyByName(L"Ann");
    const std::vector<_byte> lookup = LastSent();
    // 8 bytes of header and a name field of 16 characters, 32 bytes. Byte 4 is the kind that the
    // answer has to bring back.
    ASSERT_EQ(40u, lookup.size());
    EXPECT_EQ(16, lookup[0]);
    EXPECT_EQ(4, lookup[4]);
    const Message found = IDAnswer(4, L"Ann", 21);
    DeliverFromAccounts(found);
    EXPECT_EQ(Modify(0, 21, 1).mBytes, LastSent());
    EXPECT_EQ(0u, Client().PendingByNameCount());

    Requests().AddBuddyByName(L"Nobody");
    // Id 0 means that the name is unknown: the caller hears of a failed add instead.
    ExpectOnlyReported(IDAnswer(4, L"Nobody", 0), L"Add ctx=4 result=108021 buddy=0 zero=0");
}

TEST_F(BuddyTest, TwoSendsByOneNameAreEachSentOnceWhenTheIdArrives)
{
    Requests().SendDataToUserByName(L"Ann", 1, "one", 3);
    Requests().SendDataToUserByName(L"Ann", 2, "two!", 4);
    EXPECT_EQ(2u, Client().PendingByNameCount());
    // Drops what the lookups sent, so that only the relays are counted.
    mLink->mSent.clear();
    mLink->mCalls.clear();
    const Message found = IDAnswer(3, L"Ann", 21);
    DeliverFromAccounts(found);
    // One answer serves both waiting sends, in the order they were made, each with its own data
    // after the 88 fixed bytes.
    ASSERT_EQ(2u, mLink->mSent.size());
    EXPECT_EQ(88u + 3u, mLink->mSent[0].size());
    EXPECT_EQ("one", mLink->mSent[0].substr(88));
    EXPECT_EQ("two!", mLink->mSent[1].substr(88));
    EXPECT_EQ(21, (_byte) mLink->mSent[1][8]);
    EXPECT_EQ(0u, Client().PendingByNameCount());

    mLink->mSent.clear();
    // The first answer used up the waiting sends; the same answer again must not send the data
    // twice.
    DeliverFromAccounts(found);
    EXPECT_TRUE(mLink->mSent.empty());

    Requests().SendDataToUserByName(L"Nobody", 1, "x", 1);
    ExpectOnlyReported(IDAnswer(3, L"Nobody", 0), L"RelayRes result=108061 user=0");
}

TEST_F(ClientFrameworkTest, WithoutABuddyClientTheBuddyRequestsAreRefused)
{
    Start();
    mLog.mLines.clear();
    EXPECT_EQ(0u, Requests().LoginBuddyServer(1, 0, 0));
    EXPECT_EQ(nullptr, Requests().GetBuddyList());
    // Each refused call writes one line, the list query too, which returns null.
    ASSERT_EQ(2u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"LoginBuddyServer, No BP Service"));
    EXPECT_TRUE(mLink->mSent.empty());
}

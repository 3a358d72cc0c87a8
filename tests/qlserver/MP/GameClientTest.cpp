// The game (match) client: its answers and notices at the end of readable
// memory, the game server's requests and where they go, and the report of
// the round trips to the index servers.
#include "tests/qlserver/Support/GameTestSupport.h"

#include <cstring>
#include <cwchar>

using namespace QLClientHelper1;

// Events are cleared before each sample, so the one expected event must come from that sample.
// ExpectLengthChecked takes the same message afterwards, so a sample has to be a complete, valid
// answer.
TEST_F(GameTest, EachAnswerReachesTheUserAndIsCheckedAgainstItsLength)
{
    for (const AnswerSample& answer : GameAnswerSamples())
    {
        SCOPED_TRACE(answer.mName);
        mGameUI.mEvents.clear();
        Deliver(answer.mMessage);
        ASSERT_EQ(1u, mGameUI.mEvents.size());
        EXPECT_EQ(answer.mEvent, mGameUI.mEvents[0]);
        ExpectLengthChecked(answer.mMessage);
    }
    // Pins the notice at 58 bytes, which keeps the four-byte patches at offsets 22 and 37 in the
    // next test inside the message.
    EXPECT_EQ(58u, DispatchNotice(1).mBytes.size());
}

TEST_F(GameTest, ADispatchWhoseLengthsWouldWrapOrReachBeyondTheMessageFailsTheCheck)
{
    // Both patched values lie just below 2^32. Added to a size in 32 bits, 0xFFFFFFFF acts as
    // minus 1 and 0xFFFFFFF0 as minus 16, so a wrapped sum could look short enough to pass.
    // Neither notice may reach the user or leave a dispatched game behind.
    Message wrapping = DispatchNotice(500);
    wrapping.Patch(22, 0xFFFFFFFF);
    Message beyond = DispatchNotice(500);
    beyond.Patch(37, 0xFFFFFFF0);
    for (const Message* m : { &wrapping, &beyond })
    {
        mLog.mLines.clear();
        Deliver(*m);
        EXPECT_TRUE(mGameUI.mEvents.empty());
        EXPECT_EQ(1u, LogCount(L"Length Should be "));
    }
    EXPECT_EQ(0u, mGameClient->DispatchedCount());
}

TEST_F(GameTest, AnswersToADispatchedGameGoToItsDispatcherAndAReportAnswerOnlyForAKnownGame)
{
    // The notice has to come first: it makes game 500 known and ties it to the sender, where the
    // answer and the report below then go.
    Deliver(DispatchNotice(500), _OTHER_ID);
    const _dword ids[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const _byte endpoint[12] = { 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7 };
    Requests().SendDispatchRes(3, 500, 0, 0, 12, ids, endpoint);
    ASSERT_FALSE(mLink->mCalls.empty());
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=74")) << mLink->mCalls.back();
    const std::vector<_byte> answer = LastSent();
    EXPECT_EQ(10, answer[0]);
    EXPECT_EQ(500u, answer[8] | (answer[9] << 8));
    EXPECT_EQ(3, answer[16]);
    // Twelve ids are passed in, but the count sent is 10. The ids start at byte 22, so the tenth
    // is at 22 + 9 * 4 = 58, the endpoint follows at 22 + 10 * 4 = 62, and its 12 bytes end the
    // message at 74.
    EXPECT_EQ(10, answer[20]);
    EXPECT_EQ(10, answer[22 + 9 * 4]);
    EXPECT_EQ(0, std::memcmp(&answer[62], endpoint, 12));

    // The two strings are sent joined and without terminators: 30 bytes, then "ab" and "c", make
    // the 33 bytes sent.
    const GameResultEntry entries[] = { { 5, "ab", 2, "c", 1 } };
    Requests().ReportGameResult(500, 0, 0, 1, entries);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=33")) << mLink->mCalls.back();
    EXPECT_EQ(1u, LogCount(L"ReportGameResult, GameID: 500, UserNumber: 1, buffersize: 45"));
    const std::vector<_byte> report = LastSent();
    EXPECT_EQ(std::string("abc"), std::string(report.begin() + 30, report.end()));

    Requests().ReportGameResult(501, 0, 0, 0, _null);
    EXPECT_EQ(1u, LogCount(L"ReportGameResult No GameID: 501"));

    mGameUI.mEvents.clear();
    // The low half of the game's id comes first, so 500 then 0 is shown as 0:500. The same answer
    // for 501, which was not dispatched, is only logged.
    Deliver(Message().Header(18, 0).Dword(500).Dword(0).Dword(107100));
    Deliver(Message().Header(18, 0).Dword(501).Dword(0).Dword(107100));
    ASSERT_EQ(1u, mGameUI.mEvents.size());
    EXPECT_EQ(L"Reported game=0:500 result=107100", mGameUI.mEvents[0]);
    EXPECT_EQ(1u, LogCount(L"HandleReportGameResult , Not Found GameID: 501"));
}

TEST_F(GameTest, ThePreassignedReportMapsTheFaceArgumentsByName)
{
    // Different values for each number show their order on the wire: 99 goes first, and the second
    // and third arguments change places, giving 1, 3, 2, 4.
    Requests().ReportPreassignedGame(1, 2, 3, 4, _OTHER_ID, 99);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=24"));
    const std::vector<_byte> sent = LastSent();
    const Message expected = Message().Byte(27).Byte(1).Word(0).Dword(99).Dword(1).Dword(3).Dword(2).Dword(4);
    EXPECT_EQ(expected.mBytes, sent);
}

TEST_F(GameTest, TheLoginIsTimedAndSendsTheAddressWithoutItsPort)
{
    // Port 4000 is 0x0FA0, so neither of its bytes is zero and the two zero bytes checked at 18
    // and 19 prove that the port was left out.
    const Tessik::Address address = { 0x7F000001, Tessik::Address::_TYPE_TCP, 4000 };
    Requests().LoginInToMMS(42, &address);
    const std::vector<_byte> sent = LastSent();
    ASSERT_EQ(20u, sent.size());
    _dword serial = 0;
    std::memcpy(&serial, &sent[4], 4);
    // The serial sent must be the one the framework holds as pending, since that ties the login to
    // its time-out.
    EXPECT_EQ(serial, mFramework->GetPendingSessionSerial());
    EXPECT_EQ(0, std::memcmp(&sent[12], &address, 6));
    EXPECT_EQ(0, sent[18]);
    EXPECT_EQ(0, sent[19]);
    EXPECT_EQ(1u, LogCount(L"LoginInToMMS, Payload: 42"));
}

TEST_F(GameTest, ARoundTripRequestAsksForTheGameListAndTheReportEndsWithTheCurrentIndexServer)
{
    Deliver(Message().Header(22, 0), _OTHER_ID);
    ASSERT_FALSE(mLink->mCalls.empty());
    EXPECT_EQ(L"QueryISList 4", mLink->mCalls.back());

    const Tessik::Address a = { 0x7F000001, Tessik::Address::_TYPE_TCP, 7001 };
    const Tessik::Address b = { 0x7F000001, Tessik::Address::_TYPE_TCP, 7002 };
    const Tessik::Address c = { 0x7F000001, Tessik::Address::_TYPE_TCP, 7003 };
    // Server 31 has two addresses but gets one pair in the report, with 40; the 50 measured for b
    // does not appear. The current server's pair comes last, with the processor's latency of 9.
    // The length is 8 + 2 + 3 * 8 = 34.
    mLink->mISEntries.Append(Entry(31, { a, b }));
    mLink->mISEntries.Append(Entry(32, { c }));
    mProcessor->mLatencyServer = mLink->mISQLUID;
    mProcessor->mLatency = 9;
    const Tessik::Address measured[] = { a, b, c };
    const int trips[] = { 40, 50, 60 };
    mGameClient->SendGS2ISPingValue(3, measured, trips);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=34")) << mLink->mCalls.back();
    const Message expected =
        Message().Header(23, 0).Word(3).Dword(31).Dword(40).Dword(32).Dword(60).Dword(mLink->mISQLUID.m_Field2).Dword(9);
    EXPECT_EQ(expected.mBytes, LastSent());

    // With nothing measured, servers 31 and 32 are left out although they are still in the list.
    mGameClient->SendGS2ISPingValue(0, _null, _null);
    EXPECT_EQ(Message().Header(23, 0).Word(1).Dword(mLink->mISQLUID.m_Field2).Dword(9).mBytes, LastSent());
}

TEST_F(GameTest, AnEmptyGameListStillReportsTheCurrentIndexServer)
{
    Deliver(Message().Header(22, 0), _OTHER_ID);
    Events().OnRecvISList(4, 0, 0, _null);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=18")) << mLink->mCalls.back();
    EXPECT_EQ(1u, LogCount(L"UpdateGS2ISPingValue Response, Number: 1"));
}

// The game (match) client: its answers and notices at the end of readable
// memory, the game server's requests and where they go, and the report of
// the round trips to the index servers.
#include "tests/qlserver/Support/FrameworkFixture.h"
#include "tests/qlserver/Support/GameTestSupport.h"
#include "tests/qlserver/Support/GuardedPages.h"

#include <cstring>
#include <cwchar>

using namespace QLClientHelper1;

namespace
{

class GameTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        _MASTER_ID = 7,
        _OTHER_ID = 8,
    };

    void SetUp() override
    {
        mWithGame = true;
        ClientFrameworkTest::SetUp();
        Start();
        mFramework->SetUI(&mGameUI);
        ReportServers({ Record(ServerID(0, _MASTER_ID), GameClient::_SERVER_TYPE, 1),
                        Record(ServerID(0, _OTHER_ID), GameClient::_SERVER_TYPE, 1) });
    }

    void Deliver(const Message& message, _dword server = _MASTER_ID)
    {
        const QLFC::QLUID sender = ServerID(0, server);
        const GuardedPages pages(message.mBytes);
        Packets().OnReceive(&sender, pages.Start(), (_dword) message.mBytes.size(), GameClient::_PROTO_TYPE, 1);
    }

    void ExpectLengthChecked(const Message& message)
    {
        ::ExpectLengthChecked(message, [this](const Message& m) { Deliver(m); }, mGameUI.mEvents, mLog);
    }

    GameUI mGameUI;
};

// n = 2 users with data lengths 5 and 0 after 3 bytes of extra data.
Message Dispatch(_dword gameID)
{
    return Message()
        .Header(9, 0)
        .Dword(gameID)
        .Dword(0)
        .Word(2)
        .Dword(66)
        .Dword(3)
        .Byte('x').Byte('y').Byte('z')
        .Dword(1).Dword(2).Dword(5).Byte('a').Byte('b').Byte('c').Byte('d').Byte('e')
        .Dword(3).Dword(4).Dword(0);
}

struct AnswerCase
{
    const char* mName;
    Message (*mMessage)();
    const wchar_t* mEvent;
};

const AnswerCase sAnswers[] = {
    { "login", [] { return Message().Header(2, 0).Dword(107000); }, L"Login result=107000 sender=7" },
    { "dispatch", [] { return Dispatch(500); }, L"Dispatch game=500 sender=7 owner=66 extra=3 2/1/5 4/3/0" },
    { "start game",
      [] { return Message().Header(15, 0).Dword(0).Dword(900).Dword(500).Dword(1).Dword(77).Dword(0x7F000001).Word(1).Word(4000).Word(12).Word(0); },
      L"StartGame result=0 room=900 chat=0 sender=7 game=1:500 token=77 session=12" },
    { "start match", [] { return Message().Header(20, 0).Dword(900); }, L"StartMatch room=900 chat=0 sender=0" },
    { "cancel answer", [] { return Message().Header(24, 0).Dword(1).Dword(900); },
      L"Cancelled result=1 room=900 sender=7" },
    { "preassign", [] { return Message().Header(26, 33).Dword(4); }, L"Preassign number=4 sender=7 value=33" },
    { "match status", [] { return Message().Header(28, 0).Dword(2).Dword(900); },
      L"MatchStatus waiting=2 room=900 chat=0 sender=7" },
};

}

TEST_F(GameTest, EachAnswerReachesTheUserAndIsCheckedAgainstItsLength)
{
    for (const AnswerCase& answer : sAnswers)
    {
        SCOPED_TRACE(answer.mName);
        mGameUI.mEvents.clear();
        const Message message = answer.mMessage();
        Deliver(message);
        ASSERT_EQ(1u, mGameUI.mEvents.size());
        EXPECT_EQ(answer.mEvent, mGameUI.mEvents[0]);
        ExpectLengthChecked(message);
    }
    EXPECT_EQ(58u, Dispatch(1).mBytes.size());
}

TEST_F(GameTest, ADispatchWhoseLengthsWouldWrapOrReachBeyondTheMessageFailsTheCheck)
{
    Message wrapping = Dispatch(500);
    wrapping.Patch(22, 0xFFFFFFFF);
    Message beyond = Dispatch(500);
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
    Deliver(Dispatch(500), _OTHER_ID);
    const _dword ids[12] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    const _byte endpoint[12] = { 9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7 };
    Requests().SendDispatchRes(3, 500, 0, 0, 12, ids, endpoint);
    ASSERT_FALSE(mLink->mCalls.empty());
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=74")) << mLink->mCalls.back();
    const std::vector<_byte> answer = LastSent();
    EXPECT_EQ(10, answer[0]);
    EXPECT_EQ(500u, answer[8] | (answer[9] << 8));
    EXPECT_EQ(3, answer[16]);
    EXPECT_EQ(10, answer[20]);
    EXPECT_EQ(10, answer[22 + 9 * 4]);
    EXPECT_EQ(0, std::memcmp(&answer[62], endpoint, 12));

    const GameResultEntry entries[] = { { 5, "ab", 2, "c", 1 } };
    Requests().ReportGameResult(500, 0, 0, 1, entries);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=33")) << mLink->mCalls.back();
    EXPECT_EQ(1u, LogCount(L"ReportGameResult, GameID: 500, UserNumber: 1, buffersize: 45"));
    const std::vector<_byte> report = LastSent();
    EXPECT_EQ(std::string("abc"), std::string(report.begin() + 30, report.end()));

    Requests().ReportGameResult(501, 0, 0, 0, _null);
    EXPECT_EQ(1u, LogCount(L"ReportGameResult No GameID: 501"));

    mGameUI.mEvents.clear();
    Deliver(Message().Header(18, 0).Dword(500).Dword(0).Dword(107100));
    Deliver(Message().Header(18, 0).Dword(501).Dword(0).Dword(107100));
    ASSERT_EQ(1u, mGameUI.mEvents.size());
    EXPECT_EQ(L"Reported game=0:500 result=107100", mGameUI.mEvents[0]);
    EXPECT_EQ(1u, LogCount(L"HandleReportGameResult , Not Found GameID: 501"));
}

TEST_F(GameTest, ThePreassignedReportMapsTheFaceArgumentsByName)
{
    Requests().ReportPreassignedGame(1, 2, 3, 4, _OTHER_ID, 99);
    EXPECT_EQ(0u, mLink->mCalls.back().find(L"ToServer id=8 proto=10 version=1 length=24"));
    const std::vector<_byte> sent = LastSent();
    const Message expected = Message().Byte(27).Byte(1).Word(0).Dword(99).Dword(1).Dword(3).Dword(2).Dword(4);
    EXPECT_EQ(expected.mBytes, sent);
}

TEST_F(GameTest, TheLoginIsTimedAndSendsTheAddressWithoutItsPort)
{
    const Tessik::Address address = { 0x7F000001, Tessik::Address::_TYPE_TCP, 4000 };
    Requests().LoginInToMMS(42, &address);
    const std::vector<_byte> sent = LastSent();
    ASSERT_EQ(20u, sent.size());
    _dword serial = 0;
    std::memcpy(&serial, &sent[4], 4);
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

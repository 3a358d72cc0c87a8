/*
 * Checks how a client picks the server for a request and what it writes to the log on the way. Two
 * recording clients share one fake link and one log: mChat keeps a current server, while mAccount
 * sends by server type. A test calls a client and then compares the recorded link calls, the log
 * lines or both with exact texts, so a change in wording or order shows up as a failure. SetUp
 * attaches link and log before any request and lists one usable chat server, which some tests
 * alter or leave out of reach.
 */
#include "tests/qlserver/Support/FrameworkFakes.h"
#include "tests/qlserver/Support/QLTestSupport.h"

#include <gtest/gtest.h>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

enum
{
    _CHAT_TYPE = 0x20,
    _ACCOUNT_TYPE = 0x4,
};

class BaseClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mChat.Attach(&mLink, _null);
        mChat.SetLog(&mLog);
        mAccount.Attach(&mLink, _null);
        mAccount.SetLog(&mLog);
        mLink.mServers.push_back(ServerRecord{ mChatServer, _CHAT_TYPE, 1, IPC_SERVER_USABLE });
    }

    // The link and the log are declared before the clients that use them. Members are destroyed in
    // reverse order, so the clients go first.
    FakeLink mLink;
    RecordingLinkLog mLog;
    RecordingClient mChat{ 6, _CHAT_TYPE };
    RecordingTypeClient mAccount{ _ACCOUNT_TYPE };
    // The log shows this server as 393219, which is 6 * 65536 + 3. The 3 is the number by which a
    // test below looks it up.
    const QLUID mChatServer = ServerID(6, 3);
    const _byte mRequest[8] = { 3, 1, 0, 0, 0, 0, 0, 0 };
};

}

TEST_F(BaseClientTest, AClientOfOneServerSendsToItsCurrentServerWithTheSendLine)
{
    mChat.SetCurrentServer(&mChatServer);
    EXPECT_EQ(L"[CP] INFO Change Server: 2-393219-0-0-0-0-0", mLog.mLines.at(0));
    EXPECT_TRUE(mChat.SendPacket(mRequest, sizeof(mRequest), L"Logout %d", 5));
    EXPECT_EQ(L"[CP] SEND To: MCS(393219) Logout 5", mLog.mLines.at(1));
    EXPECT_EQ((std::vector<std::wstring>{ L"ToServer id=393219 proto=6 version=1 length=8 route=0" }), mLink.mCalls);
}

TEST_F(BaseClientTest, AClientOfAServerTypeKeepsNoServerAndSendsByItsType)
{
    mAccount.SetCurrentServer(&mChatServer);
    EXPECT_TRUE(QLFC::IsQLUIDEmpty(mAccount.GetCurrentServer()));
    // Setting a server on this client is ignored without a log line. This has to be checked before
    // the request is sent.
    EXPECT_TRUE(mLog.mLines.empty());
    mAccount.SendPacket(mRequest, sizeof(mRequest), L"Validate");
    EXPECT_EQ((std::vector<std::wstring>{ L"ByType type=4 proto=4 version=1 length=8 route=3" }), mLink.mCalls);
}

TEST_F(BaseClientTest, SendingToAServerTypeRelaysEvenWithoutAUsableServer)
{
    struct Case
    {
        _dword mStatus;
        _bool mResult;
        std::vector<std::wstring> mLines;
    };
    // With status 0 the request is still handed to the link, and only then is the failure returned
    // and logged. No single server is chosen, so the line shows MCS(0).
    const Case cases[] = {
        { IPC_SERVER_USABLE, _true, { L"[CP] SEND To: MCS(0) Query 7" } },
        { 0, _false, { L"[CP] SEND To: MCS(0) Query 7", L"[CP] ERROR SendDataToServer Error.No ServerType" } },
    };
    for (const Case& c : cases)
    {
        mLink.mServers[0].m_Status = c.mStatus;
        mLink.mCalls.clear();
        mLog.mLines.clear();
        EXPECT_EQ(c.mResult, mChat.SendDataToServer(_CHAT_TYPE, mRequest, sizeof(mRequest), L"Query %d", 7));
        EXPECT_EQ(c.mLines, mLog.mLines);
        EXPECT_EQ((std::vector<std::wstring>{ L"ByType type=32 proto=6 version=1 length=8 route=3" }), mLink.mCalls);
    }
}

TEST_F(BaseClientTest, SendingToTheServerOfAnAccountNeedsThatServer)
{
    struct Case
    {
        _dword mNumber;
        bool mWithLine;
        _bool mResult;
        std::vector<std::wstring> mLines;
        std::vector<std::wstring> mCalls;
    };
    const std::wstring relay = L"ToServer id=393219 proto=6 version=1 length=8 route=0";
    // Leaving out the text drops only the SEND line. An unknown number, 9, is logged by both
    // calls, and nothing reaches the link.
    const Case cases[] = {
        { 3, true, _true, { L"[CP] SEND To: MCS(393219) Data 3" }, { relay } },
        { 3, false, _true, {}, { relay } },
        { 9, true, _false, { L"[CP] ERROR No Server: 9" }, {} },
        { 9, false, _false, { L"[CP] ERROR No Server: 9" }, {} },
    };
    for (const Case& c : cases)
    {
        mLink.mCalls.clear();
        mLog.mLines.clear();
        const _bool sent = c.mWithLine ? mChat.SendDataToServerByID(c.mNumber, mRequest, 8, L"Data %d", c.mNumber)
                                       : mChat.SendDataByServerID(c.mNumber, mRequest, 8);
        EXPECT_EQ(c.mResult, sent);
        EXPECT_EQ(c.mLines, mLog.mLines);
        EXPECT_EQ(c.mCalls, mLink.mCalls);
    }
}

TEST_F(BaseClientTest, TheReceiveLinesAndChecksOfTheDispatch)
{
    EXPECT_TRUE(mChat.CheckLength(12, 12, L"OnJoin", L"CP_Join_Res"));
    EXPECT_TRUE(mLog.mLines.empty());
    // A packet one byte longer than expected is refused too, while the matching length above logs
    // nothing.
    EXPECT_FALSE(mChat.CheckLength(12, 13, L"OnJoin", L"CP_Join_Res"));
    mChat.LogUnknownOperation(99);
    mChat.LogRecvNoResult(&mChatServer, L"Joined %d", 4);
    const std::vector<std::wstring> expected = {
        L"Length Should be 12, but 13, Function OnJoin, Packet: CP_Join_Res",
        L"ERROR PT: CP(6), Unknown Oper: 99",
        L"[CP] RECV From: MCS(393219),  Joined 4",
    };
    EXPECT_EQ(expected, mLog.mLines);
}

TEST_F(BaseClientTest, AResultLineNamesTheResult)
{
    mChat.LogRecv(30001, &mChatServer, L"Joined");
    // The result number is written with its name in front, here Timeout for 30001.
    EXPECT_EQ(L"[CP] RECV From: MCS(393219), Return: Timeout(30001),  Joined", mLog.mLines.at(0));
}

TEST_F(BaseClientTest, ANullFormatIsReportedAndWritesNothing)
{
    // The recorder has to exist before the call to catch the assertion. The condition is compared
    // as text, so renaming a variable in it breaks this test.
    AssertRecorder asserts;
    mChat.LogError(_null);
    EXPECT_TRUE(asserts.Reported(L"buffer != _null && size != 0 && format != _null"));
    EXPECT_TRUE(mLog.mLines.empty());
}

TEST_F(BaseClientTest, LongTextsAreCutAndTheSendBufferOnlyGrows)
{
    const std::wstring text(1500, L'x');
    mChat.LogError(L"%s", text.c_str());
    // The limit of 1023 characters applies to the formatted text alone; the prefix comes on top of
    // it.
    EXPECT_EQ(std::wstring(L"[CP] ERROR ") + std::wstring(1023, L'x'), mLog.mLines.at(0));
    _byte* small = mChat.GetSendBuffer(10);
    // The same pointer for 10 and 1024 bytes shows that the first buffer already has room for
    // 1024.
    EXPECT_EQ(small, mChat.GetSendBuffer(1024));
    _byte* large = mChat.GetSendBuffer(4000);
    // Writes the last byte asked for, so the larger buffer is really used. The earlier pointer is
    // not used after this growth.
    large[3999] = 1;
    EXPECT_EQ(large, mChat.GetSendBuffer(100));
}

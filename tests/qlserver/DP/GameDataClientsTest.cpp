// The game-data, guild and directory clients: requests byte by byte, the
// guild server that the directory names, answers read only within their
// announced length, and a timed request whose answer comes late.
#include "tests/qlserver/Support/ChatTestSupport.h"
#include "tests/qlserver/Support/GameDataTestSupport.h"

#include "Source/Common/System/Clock.h"
#include "qlserver/clienthelper/DP/CVKDClient.h"
#include "qlserver/clienthelper/DP/DSPClient.h"
#include "qlserver/clienthelper/DP/GuildClient.h"

#include <cstring>
#include <functional>

using namespace QLClientHelper1;
using QLFC::QLUID;

namespace
{

// Tests the game-data, guild and directory clients on a fake link, comparing calls, sent bytes,
// log lines and user events. SetUp announces one server of each kind and then clears the records,
// so a test starts with empty lists. Requests leave through Requests() and are read back from
// mLink, while answers enter through Deliver with the protocol number that selects the client.
// Tests compare whole lists, so Forget has to be called between steps whose records must not mix.
// N gives the decimal text of a number for an expected line.
std::wstring N(_dword value)
{
    return std::to_wstring(value);
}

class GameDataTest : public ClientFrameworkTest
{
protected:
    enum : _dword
    {
        // The chosen server is in the announced list, while the named one appears only in
        // directory answers. The id in a link call therefore tells where the client got its
        // target.
        _CHOSEN_GUILD_SERVER = 11,
        _NAMED_GUILD_SERVER = 12,
    };

    void SetUp() override
    {
        ClientFrameworkTest::SetUp();
        Start();
        mFramework->SetUI(&mDataUI);
        const ServerRecord records[] = {
            Record(ServerID(0, 9), CVKDClient::_SERVER_TYPE, 1),
            Record(ServerID(0, _CHOSEN_GUILD_SERVER), GuildClient::_SERVER_TYPE, 1),
            Record(ServerID(0, 13), DSPClient::_SERVER_TYPE, 1),
        };
        // The link's own list and the event that follows carry the same three records, so both
        // sources agree.
        mLink->mServers.assign(records, records + 3);
        Events().OnServerListChanged(1, 3, records);
        // Drops what the start and the server list left in the records.
        Forget();
    }

    // Clears only what was recorded. State inside the clients, such as the guild server that the
    // directory named, stays.
    void Forget()
    {
        mLink->mCalls.clear();
        mLink->mSent.clear();
        mLink->mSentBlocks.clear();
        mLog.mLines.clear();
        mDataUI.mEvents.clear();
    }

    void Deliver(const Message& m, _byte protoType)
    {
        const QLUID sender = ServerID(0, 13);
        GuardedBuffer guarded;
        // Passes the real size of the message, whatever length the message itself announces; the
        // two differ on purpose in some tests.
        Packets().OnReceive(&sender, guarded.Place(m.mBytes, m.mBytes.size()), (_dword) m.mBytes.size(), protoType, 1);
    }

    // A directory answer naming a server.
    static Message ServerAnswer(_byte op, _dword result, _dword serverID)
    {
        Message m = Message().Header(op, 0).Dword(result);
        const QLUID server = ServerID(0, serverID);
        // The server's id follows 8 bytes of header and 4 of result. The buffer has to grow before
        // the copy, which writes straight into it.
        m.mBytes.resize(12 + sizeof(server));
        std::memcpy(&m.mBytes[12], &server, sizeof(server));
        return m;
    }

    // A game-data message of the four values 1 to 4 and payload, announcing
    // announced bytes.
    static Message GameData(_byte op, _dword context, const std::vector<_byte>& payload, _dword announced)
    {
        // The fixed part is 28 bytes: 8 of header, 16 of values and 4 of announced length. That
        // length is a parameter of its own so that a test can let it disagree with the payload.
        Message m = Message().Header(op, context).Dword(1).Dword(2).Dword(3).Dword(4).Dword(announced);
        m.mBytes.insert(m.mBytes.end(), payload.begin(), payload.end());
        return m;
    }

    // An index past the last message throws and fails the test instead of reading outside the
    // list.
    std::string Sent(size_t index) const { return mLink->mSent.at(index); }
    static std::string Bytes(const Message& m) { return std::string(m.mBytes.begin(), m.mBytes.end()); }

    DataUI mDataUI;
};

}

TEST_F(GameDataTest, GuildDataGoesToTheGuildServerTheDirectoryNamedAndNowhereOnceItIsCleared)
{
    const _byte payload[] = { 7, 8, 9 };
    // With no guild server named yet the call returns 0 and leaves neither a link call nor a log
    // line, although the server list does hold a guild server.
    EXPECT_EQ(0u, Requests().SendGuildData(1, 2, 3, 4, 3, payload));
    EXPECT_TRUE(mLink->mCalls.empty());
    EXPECT_TRUE(mLog.mLines.empty());

    EXPECT_EQ(1u, Requests().GetGLS(66));
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=33554432 proto=17 version=1 length=12 route=3" }, mLink->mCalls);
    EXPECT_EQ(Bytes(Message().Header(8, 0).Dword(66)), Sent(0));
    // The result code makes the client keep server 12 as the target of SendGuildData.
    Deliver(ServerAnswer(9, DSPClient::_RESULT_GUILD_SERVER_FOUND, _NAMED_GUILD_SERVER), DSPClient::_PROTO_TYPE);
    EXPECT_EQ(std::vector<std::wstring>{ L"GLS found=1 server=12" }, mDataUI.mEvents);
    Forget();

    EXPECT_EQ(1u, Requests().SendGuildData(1, 2, 3, 4, 3, payload));
    // This call goes to server 11 from the list and ignores the one that the directory named. A
    // null payload is accepted with the length 0.
    EXPECT_EQ(1u, Requests().SendGuildDataRequest(GuildClient::_SERVER_TYPE, 5, 6, 7, 8, 0, _null));
    EXPECT_EQ((std::vector<std::wstring>{ L"ToServer id=12 proto=16 version=1 length=31 route=0",
                                          L"ToServer id=11 proto=16 version=1 length=28 route=0" }),
              mLink->mCalls);
    // Each carries a serial of its own in its context.
    Message named = GameData(1, 0, { 7, 8, 9 }, 3);
    // The serial is not known beforehand, so it is copied from the sent message into the expected
    // one. The comparison then covers all other bytes.
    std::memcpy(&named.mBytes[4], Sent(0).data() + 4, 4);
    EXPECT_EQ(Bytes(named), Sent(0));
    EXPECT_NE(0, std::memcmp(Sent(0).data() + 4, Sent(1).data() + 4, 4));
    // Two requests but one line: SendGuildData sends without logging.
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Send Guild Data Request, 5, 6, 7, 8, Length: 0"));

    // Any answer without the found code, here 0, still shows the user its server id but clears the
    // stored target, so the next SendGuildData returns 0.
    Deliver(ServerAnswer(9, 0, _NAMED_GUILD_SERVER), DSPClient::_PROTO_TYPE);
    EXPECT_EQ(std::vector<std::wstring>{ L"GLS found=0 server=12" }, mDataUI.mEvents);
    Forget();
    EXPECT_EQ(0u, Requests().SendGuildData(1, 2, 3, 4, 3, payload));
    EXPECT_TRUE(mLink->mCalls.empty());
    EXPECT_TRUE(mLog.mLines.empty());
}

TEST_F(GameDataTest, TheDirectoryIsAskedByItsTypeAndItsAnswersAreCheckedAgainstTheirLength)
{
    EXPECT_EQ(1u, Requests().GetVKDS());
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=33554432 proto=17 version=1 length=8 route=3" }, mLink->mCalls);
    EXPECT_EQ(Bytes(Message().Header(1, 0)), Sent(0));
    EXPECT_TRUE(mLog.mLines.empty());

    // The result 5 is passed on to the user as it is.
    Deliver(ServerAnswer(2, 5, 9), DSPClient::_PROTO_TYPE);
    EXPECT_EQ(std::vector<std::wstring>{ L"VKDS result=5 server=9" }, mDataUI.mEvents);
    EXPECT_TRUE(mLog.mLines.empty());
    Forget();
    // Both answers must be exactly 31 bytes long. One extra byte is enough to drop them with a log
    // line and no event.
    for (_byte op : { 2, 9 })
    {
        Message longer = ServerAnswer(op, DSPClient::_RESULT_GUILD_SERVER_FOUND, 9);
        longer.Byte(0);
        Deliver(longer, DSPClient::_PROTO_TYPE);
    }
    EXPECT_TRUE(mDataUI.mEvents.empty());
    ASSERT_EQ(2u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Length Should be 31, but 32, Function "
                                                      L"OnClientGetVKDSResultRecv, Packet: DSP_C2DSPS_GetVKDS_Res"));
    EXPECT_NE(std::wstring::npos, mLog.mLines[1].find(L"OnClientGetGLSResultRecv"));
    // The guild server stays unknown.
    EXPECT_EQ(0u, Requests().SendGuildData(1, 2, 3, 4, 0, _null));
    EXPECT_TRUE(mLink->mCalls.empty());
}

TEST_F(GameDataTest, DirectoryDataCarriesAWholeGameDataRequestOfAnySize)
{
    // Covers no data at all, both sides of the 2048-byte limit and a size well above it.
    for (_dword length : { 0u, 2000u, 2001u, 5000u })
    {
        SCOPED_TRACE(length);
        Forget();
        std::vector<_byte> data(length);
        for (_dword i = 0; i < length; i++)
            data[i] = (_byte) (i * 7 + 1);
        EXPECT_EQ(1u, Requests().SendDSPData(44, data.data(), length));
        // The directory's part is 20 bytes long, and its second number is the size of the request
        // inside, for example 2028 for 2000 bytes of data.
        Message expected = Message().Header(12, 0).Dword(44).Dword(28 + length).Dword(8);
        const Message inner = GameData(1, 0, data, length);
        expected.mBytes.insert(expected.mBytes.end(), inner.mBytes.begin(), inner.mBytes.end());
        // GameData fills in the values 1 to 4, but directory data carries zeros. They start at 28,
        // after the 20 outer bytes and the inner header of 8, and take 16 bytes.
        std::memset(&expected.mBytes[28], 0, 16);
        ASSERT_EQ(1u, mLink->mCalls.size());
        EXPECT_EQ(L"ByType type=33554432 proto=17 version=1 length=" + N(48 + length) + L" route=3", mLink->mCalls[0]);
        EXPECT_EQ(Bytes(expected), Sent(0));
    }
}

TEST_F(GameDataTest, DirectoryDataIsBuiltInPlaceUpTo2048BytesAndInAHeapBlockOfItsExactSizeAbove)
{
    // The directory's request is 20 bytes and the game-data request it
    // carries, itself 28 bytes and the caller's.
    const struct
    {
        _dword mLength;
        size_t mBlock;
    } cases[] = { { 2000, 0 }, { 2001, 2049 } };
    // 48 and 2000 make 2048, which still fits in place and is recorded as block 0. One byte more
    // needs a heap block of 2049.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mLength);
        Forget();
        const std::vector<_byte> data(c.mLength, 0x5A);
        EXPECT_EQ(1u, Requests().SendDSPData(1, data.data(), c.mLength));
        ASSERT_EQ(1u, mLink->mSent.size());
        EXPECT_EQ(48 + c.mLength, mLink->mSent[0].size());
        EXPECT_EQ(std::vector<size_t>{ c.mBlock }, mLink->mSentBlocks);
    }
}

TEST_F(GameDataTest, ARequestThatWouldNotFitAMessageLengthIsRefusedWithALine)
{
    // Only one byte stands behind the huge lengths, so the refusal has to come before any payload
    // is copied.
    const _byte payload[1] = {};
    // The 28 fixed bytes would make the sum wrap: 4294967268 and 28 are 2 to the power of 32,
    // which is 0 in 32 bits, and 4294967269 gives 1. The last case has a small length but no bytes
    // to go with it.
    const struct
    {
        std::function<_dword()> mCall;
        const wchar_t* mLine;
    } cases[] = {
        { [&] { return Requests().SendVKDataRequest(13, 1, 2, 3, 4, 0xFFFFFFFF - 27, payload); },
          L"[DP] ERROR Send VKData Request, Length: 4294967268, Not Built" },
        { [&] { return Requests().SendGuildDataRequest(GuildClient::_SERVER_TYPE, 1, 2, 3, 4, 0xFFFFFFE5, payload); },
          L"ERROR Send Guild Data Request, Length: 4294967269, Not Built" },
        { [&] { return Requests().SendDSPData(1, payload, 0xFFFFFFFF - 27); },
          L"[FRMWK] ERROR SendDSPData, Length: 4294967268, Not Built" },
        // Room for it in a message length, but not in this process.
        { [&] { return Requests().SendDSPData(1, payload, 0xFFFFFFFF - 47); },
          L"[FRMWK] ERROR SendDSPData, Length: 4294967248, Not Built" },
        { [&] { return Requests().SendVKDataRequest(13, 1, 2, 3, 4, 5, _null); },
          L"[DP] ERROR Send VKData Request, Length: 5, Not Built" },
    };
    for (const auto& c : cases)
    {
        Forget();
        EXPECT_EQ(0u, c.mCall());
        EXPECT_TRUE(mLink->mCalls.empty());
        // Each refusal leaves exactly one line and no call on the link.
        ASSERT_EQ(1u, mLog.mLines.size());
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(c.mLine)) << mLog.mLines[0];
    }
}

TEST_F(GameDataTest, AGameDataAnswerIsDeliveredOnlyWhenItsLengthIsTheAnnouncedOne)
{
    const std::vector<_byte> twelve = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    // The expected size is 28 plus the announced length: 11 gives 39 against the 40 received. The
    // sum is made in 32 bits, so 0xFFFFFFFF gives 27. The message cut to 27 bytes is too short
    // even for the fixed part.
    const struct
    {
        Message mMessage;
        _byte mProto;
        const wchar_t* mEvent;
        const wchar_t* mLine;
    } cases[] = {
        { GameData(2, 0, twelve, 12), CVKDClient::_PROTO_TYPE,
          L"Data result=0 service=13 values=1,2,3,4 payload=1,2,3,4,5,6,7,8,9,10,11,12,",
          L"OnVKDataResponse, Length: 12" },
        { GameData(2, 0, twelve, 11), CVKDClient::_PROTO_TYPE, _null,
          L"Length Should be 39, but 40, Function OnVKDataResponse, Packet: VKDP_Response" },
        { GameData(2, 0, twelve, 0xFFFFFFFF), CVKDClient::_PROTO_TYPE, _null, L"Length Should be 27, but 40" },
        { [] { Message m = GameData(2, 0, {}, 0); m.mBytes.pop_back(); return m; }(), CVKDClient::_PROTO_TYPE, _null,
          L"Length Should be 28, but 27" },
        { GameData(2, 0, { 5 }, 1), GuildClient::_PROTO_TYPE, L"Guild result=0 service=16777216 values=1,2,3,4 payload=5,",
          L"OnGLSDataResponse, Length: 1" },
        { GameData(2, 0, { 5 }, 2), GuildClient::_PROTO_TYPE, _null,
          L"Length Should be 30, but 29, Function OnGLSDataResponse, Packet: VKDP_Response" },
        { GameData(3, 0, {}, 0), GuildClient::_PROTO_TYPE, _null, L"Unknown Oper: 3" },
    };
    for (const auto& c : cases)
    {
        Forget();
        Deliver(c.mMessage, c.mProto);
        // A null mEvent stands for a message that must not reach the user.
        EXPECT_EQ(c.mEvent != _null ? std::vector<std::wstring>{ c.mEvent } : std::vector<std::wstring>{},
                  mDataUI.mEvents);
        // Accepted answers are logged as well, so one line is expected in every case.
        ASSERT_EQ(1u, mLog.mLines.size());
        EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(c.mLine)) << mLog.mLines[0];
    }
}

TEST_F(GameDataTest, ARequestThatTimesOutIsReportedAndItsLateAnswerStillArrives)
{
    const _byte payload[] = { 3 };
    EXPECT_EQ(1u, Requests().SendVKDataRequest(13, 1, 2, 3, 4, 1, payload));
    EXPECT_EQ(std::vector<std::wstring>{ L"ByType type=65536 proto=13 version=30 length=29 route=3" }, mLink->mCalls);
    ASSERT_EQ(1u, mLog.mLines.size());
    EXPECT_NE(std::wstring::npos, mLog.mLines[0].find(L"Send VKData Request, 1, 2, 3, 4, Length: 1"));
    _dword serial = 0;
    // The serial sits at offset 4 of the sent message and is needed below to answer this very
    // request.
    std::memcpy(&serial, Sent(0).data() + 4, 4);
    EXPECT_NE(0u, serial);

    // 60000 milliseconds are the full time-out, so the next Update reports the request with the
    // result 30001 and zeros for its values.
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    EXPECT_EQ(std::vector<std::wstring>{ L"Data result=30001 service=0 values=0,0,0,0 payload=" }, mDataUI.mEvents);
    mDataUI.mEvents.clear();
    // The time-out was already reported, yet the answer with the old serial is delivered like any
    // other, so the user can get two events for one request.
    Deliver(GameData(2, serial, { 6 }, 1), CVKDClient::_PROTO_TYPE);
    EXPECT_EQ(std::vector<std::wstring>{ L"Data result=0 service=13 values=1,2,3,4 payload=6," }, mDataUI.mEvents);

    // A guild request that times out goes without a word.
    mDataUI.mEvents.clear();
    EXPECT_EQ(1u, Requests().SendGuildDataRequest(GuildClient::_SERVER_TYPE, 1, 2, 3, 4, 0, _null));
    Tessik::Clock::AdvanceTestClock(60000);
    mFramework->Update();
    // A second pass, so that a report that came only one Update later would be seen too.
    mFramework->Update();
    EXPECT_TRUE(mDataUI.mEvents.empty());
}

TEST_F(GameDataTest, RequestsForAnotherServiceAreNotTheirs)
{
    // Each call takes only its own service number. For the other's it returns 0 without a log
    // line, unlike a request that is refused for its length.
    EXPECT_EQ(0u, Requests().SendGuildDataRequest(13, 1, 2, 3, 4, 0, _null));
    EXPECT_EQ(0u, Requests().SendVKDataRequest(GuildClient::_SERVER_TYPE, 1, 2, 3, 4, 0, _null));
    EXPECT_TRUE(mLink->mCalls.empty());
    EXPECT_TRUE(mLog.mLines.empty());
}

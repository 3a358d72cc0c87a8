// A framework as the launcher gets it, logged in to the lobby stand-in in
// this process: the directory names the game-data and guild servers, the
// game data and guild data it is sent reach those servers and their answers
// the user, directory data and a game server's status report arrive intact.
#include "tests/qlserver/Support/GameDataTestSupport.h"
#include "tests/qlserver/Support/TwoPlayerLobby.h"

#include "Source/Network/Sockets/Address.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"

#include <functional>

using namespace QLClientHelper1;
using LobbyStandIn::DirectoryServerStandIn;
using LobbyStandIn::GameDataServerStandIn;
using LobbyStandIn::MasterLobbyStandIn;

namespace
{

class DirectoryEndToEndTest : public TwoPlayerLobbyTest<DataUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override
    {
        std::vector<ServerRecord> servers = DirectoryServerStandIn::ServiceRecords();
        servers.push_back(MasterLobbyStandIn::ServerRecordOf());
        return servers;
    }

    void SetUp() override
    {
        TwoPlayerLobbyTest<DataUI>::SetUp();
        LogIn(mOne, 5, L"guildsman");
    }

    IUIProcessor& Requests() { return *mOne.mFramework->GetUIProcessor(); }

    // Only m_Field2 appears in the events, as a decimal number after \"server=\".
    static std::wstring IdOf(const QLFC::QLUID& server) { return std::to_wstring(server.m_Field2); }
};

// 0x1000000 is 16777216, the service number that the guild events show.
const _dword _GUILD = 0x1000000;
const _dword _GAME_DATA = 13;

}

TEST_F(DirectoryEndToEndTest, TheDirectoryNamesTheGuildServerAndGuildDataReachesItAndItsAnswerTheUser)
{
    const _byte payload[] = { 7, 8, 9 };
    // Before the directory named a guild server nothing goes anywhere.
    EXPECT_EQ(0u, Requests().SendGuildData(1, 2, 3, 4, 3, payload));

    EXPECT_EQ(1u, Requests().GetGLS(66));
    // The framework learns the guild server from this answer, so the next SendGuildData must wait
    // for it.
    ASSERT_TRUE(Pump(mOne, L"GLS found=1 server=" + IdOf(GameDataServerStandIn::GuildQLUID())))
        << testing::PrintToString(mOne.mUI.mEvents);
    // Shows that the refused call above was not kept and sent later, so the one relayed message
    // counted at the end belongs to the second call.
    EXPECT_TRUE(mStandIn->ReceivedOf(LobbyStandIn::_OP_RELAY_TO_SERVER).empty());

    EXPECT_EQ(1u, Requests().SendGuildData(5, 6, 7, 8, 3, payload));
    EXPECT_TRUE(Pump(mOne, L"Guild result=0 service=16777216 values=5,6,7,8 payload=7,8,9,"))
        << testing::PrintToString(mOne.mUI.mEvents);
    ASSERT_EQ(1u, mStandIn->ReceivedOf(LobbyStandIn::_OP_RELAY_TO_SERVER).size());
}

TEST_F(DirectoryEndToEndTest, EveryGameDataRequestIsAnsweredByItsServer)
{
    const _byte payload[] = { 9, 10 };
    const struct
    {
        // Held as a function so that each request is made inside the loop, after the events of the
        // round before were cleared.
        std::function<_dword()> mRequest;
        std::wstring mAnswer;
    } cases[] = {
        { [&] { return Requests().GetVKDS(); },
          L"VKDS result=10447 server=" + IdOf(GameDataServerStandIn::GameDataQLUID()) },
        { [&] { return Requests().SendVKDataRequest(_GAME_DATA, 1, 2, 3, 4, 2, payload); },
          L"Data result=0 service=13 values=1,2,3,4 payload=9,10," },
        // To the guild server of the lobby's table.
        { [&] { return Requests().SendGuildDataRequest(_GUILD, 11, 12, 13, 14, 0, _null); },
          L"Guild result=0 service=16777216 values=11,12,13,14 payload=" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.mAnswer));
        mOne.mUI.mEvents.clear();
        EXPECT_EQ(1u, c.mRequest());
        EXPECT_TRUE(Pump(mOne, c.mAnswer)) << testing::PrintToString(mOne.mUI.mEvents);
        // The awaited event must also be the only one.
        EXPECT_EQ(1u, mOne.mUI.mEvents.size());
    }
}

TEST_F(DirectoryEndToEndTest, DirectoryDataAndAGameServersStatusReportArriveIntact)
{
    // With the 48 bytes that the request puts around them, 2001 bytes make 2049, one more than is
    // built in place.
    std::vector<_byte> data(2001);
    // The values wrap at 256 and repeat only after 256 bytes, so lost or shifted bytes show up.
    // Index 51 gives 258, stored as 2.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (_byte) (i * 5 + 3);
    EXPECT_EQ(1u, Requests().SendDSPData(44, data.data(), (_dword) data.size()));
    const Tessik::Address gameServer = { 0x7F000001, Tessik::Address::_TYPE_UDP, 7777 };
    EXPECT_EQ(1u, Requests().ReportGameServerStatus(1, 2, 3, 4, 5, &gameServer));
    // The report was sent after the directory data, so the test waits for the report and then
    // expects the data to have arrived too.
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] { return !mStandIn->GameServerReports().empty(); }));

    const std::vector<DirectoryServerStandIn::DataRequest> requests = mStandIn->DirectoryDataRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(44u, requests[0].mValue);
    // A whole game-data request of four zero values around the caller's bytes.
    LobbyStandIn::Bytes expected = LobbyStandIn::ServiceHeader(1, 0);
    // Four zeros and the length 2001 follow the header of 8 bytes; with the data the request is
    // 2029 bytes long.
    for (_dword value : { 0u, 0u, 0u, 0u, (_dword) data.size() })
        LobbyStandIn::AppendDword(expected, value);
    expected.append(data.begin(), data.end());
    // A plain truth check, because EXPECT_EQ would print both blocks of bytes on a failure.
    EXPECT_TRUE(expected == requests[0].mData);

    const std::vector<MasterLobbyStandIn::Report> reports = mStandIn->GameServerReports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(0x2000u, reports[0].mServerType);
    EXPECT_EQ((std::vector<_dword>{ 1, 2, 3, 4, 5 }), std::vector<_dword>(reports[0].mValues, reports[0].mValues + 5));
    EXPECT_EQ(0x7F000001u, reports[0].mGameServer.mIP);
    EXPECT_EQ(Tessik::Address::_TYPE_UDP, reports[0].mGameServer.mType);
    EXPECT_EQ(7777, reports[0].mGameServer.mPort);
}

// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process, meet in its chat room; one starts the room's game, and
// both hear from the match master that matching started, how many games
// wait and where the game is ready; a cancel is answered. A login to the
// match master, which never answers one, times out by the index-server link
// it went on.
#include "tests/qlserver/Support/GameTestSupport.h"
#include "tests/qlserver/Support/TwoPlayerLobby.h"

#include "Source/Common/System/Clock.h"
#include "Source/Common/Threads/Lock.h"
#include "Source/Network/Faces/INetworkSession.h"

using namespace QLClientHelper1;
using LobbyStandIn::ChatServerStandIn;
using LobbyStandIn::MatchServerStandIn;

namespace
{

enum
{
    _SESSION_ONE = 5,
};

class MatchEndToEndTest : public TwoPlayerLobbyTest<GameUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override
    {
        std::vector<ServerRecord> servers = ChatServerStandIn::ServerRecords();
        servers.push_back(MatchServerStandIn::ServerRecordOf());
        return servers;
    }

    // The player's index-server connection goes as a lost network would
    // take it, and its loss is reported.
    void DropLink(Player& player)
    {
        {
            Tessik::ScopedLock lock(*mManager->GetLock());
            mManager->GetSession(_SESSION_ONE)->CloseAll(1);
        }
        ASSERT_TRUE(Pump(player, L"ConnectIS 0"));
    }

    void JoinLobbyRoom(Player& player, _dword context)
    {
        const std::wstring joined = L"JoinRoom ctx=" + std::to_wstring(context) + L" result=106010 room=100";
        EXPECT_EQ(1u, player.mFramework->GetUIProcessor()->JoinRoomByName(ChatServerStandIn::_AREA, L"Lobby", L"",
                                                                          context, 1));
        ASSERT_TRUE(PumpUntil(*player.mFramework, [&] {
            return std::any_of(player.mUI.mEvents.begin(), player.mUI.mEvents.end(),
                               [&](const std::wstring& event) { return event.find(joined) == 0; });
        }));
    }
};

}

TEST_F(MatchEndToEndTest, StartingTheRoomsGameTellsEveryMemberWhereItIsReady)
{
    LogIn(mOne, _SESSION_ONE, L"one");
    LogIn(mTwo, 6, L"two");
    JoinLobbyRoom(mOne, 7);
    JoinLobbyRoom(mTwo, 8);
    const std::wstring chat = std::to_wstring(ChatServerStandIn::RoomServerQLUID().m_Field2);
    const std::wstring match = std::to_wstring(MatchServerStandIn::ServerQLUID().m_Field2);

    EXPECT_EQ(1u, mOne.mFramework->GetUIProcessor()->StartGame(4, ChatServerStandIn::_ROOM));
    ASSERT_TRUE(Pump(mTwo, L"StartMatch room=100 chat=" + chat + L" sender=" + match));
    ASSERT_TRUE(Pump(mTwo, L"MatchStatus waiting=1 room=100 chat=" + chat + L" sender=" + match));
    const std::vector<MatchServerStandIn::Game> games = mStandIn->MatchGames();
    ASSERT_EQ(1u, games.size());
    EXPECT_EQ(100u, games[0].mRoomID);
    const std::wstring started = L"StartGame result=107200 room=100 chat=" + chat + L" sender=" + match +
                                 L" game=0:1 token=" + std::to_wstring(games[0].mToken) + L" session=1";
    for (Player* player : { &mOne, &mTwo })
    {
        ASSERT_TRUE(Pump(*player, started)) << ::testing::PrintToString(player->mUI.mEvents);
        EXPECT_TRUE(player->mUI.mGameServer == mStandIn->GetAddress());
    }

    EXPECT_EQ(1u, mOne.mFramework->GetUIProcessor()->CancelMatch(ChatServerStandIn::_ROOM, 0));
    ASSERT_TRUE(Pump(mOne, L"Cancelled result=107400 room=100 sender=" + match));
}

// What happens to the index-server link between a match-server login and its
// time-out, and what the time-out reports: on the link that is still up it
// takes the session with it; once that link is gone, whether or not a new
// one came up since, it reports the login's result alone, so the user may
// log in again, and leaves the link that is up alone.
struct LostLoginCase
{
    const char* mName;
    bool mDropped;
    bool mConnectedAgain;
    std::vector<std::wstring> mReports;
    bool mLobbyReady;
};

class MatchLoginTimeOutTest : public MatchEndToEndTest, public ::testing::WithParamInterface<LostLoginCase>
{
};

TEST_P(MatchLoginTimeOutTest, ReportsByTheLinkItWentOn)
{
    const LostLoginCase& lost = GetParam();
    LogIn(mOne, _SESSION_ONE, L"one");
    IUIProcessor& requests = *mOne.mFramework->GetUIProcessor();
    const size_t relays = mStandIn->ReceivedOf(LobbyStandIn::_OP_RELAY_TO_SERVER).size();
    requests.LoginInToMMS(3, &mStandIn->GetAddress());
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] {
        return mStandIn->ReceivedOf(LobbyStandIn::_OP_RELAY_TO_SERVER).size() == relays + 1;
    }));
    if (lost.mDropped)
        DropLink(mOne);
    if (lost.mConnectedAgain)
    {
        mOne.mUI.mEvents.clear();
        EXPECT_EQ(1u, requests.ConnectIS());
        ASSERT_TRUE(Pump(mOne, L"ConnectIS 1"));
    }
    mOne.mUI.mEvents.clear();

    Tessik::Clock::AdvanceTestClock(60000);
    ASSERT_TRUE(Pump(mOne, L"CreateSession 104065"));
    EXPECT_EQ(lost.mReports, mOne.mUI.mEvents);
    EXPECT_EQ(lost.mLobbyReady, (bool) mOne.mFramework->IsLobbyReady());
    if (lost.mConnectedAgain)
    {
        // The link that came up still carries requests.
        JoinLobbyRoom(mOne, 9);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, MatchLoginTimeOutTest,
    ::testing::Values(LostLoginCase{ "OnTheLinkThatIsUp", false, false, { L"CreateSession 104065", L"ConnectIS 0" },
                                     false },
                      LostLoginCase{ "OnALinkThatWent", true, false, { L"CreateSession 104065" }, false },
                      LostLoginCase{ "OnALinkThatWentWhileANewOneCameUp", true, true, { L"CreateSession 104065" },
                                     true }),
    [](const ::testing::TestParamInfo<LostLoginCase>& info) { return std::string(info.param.mName); });

// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process, meet in its chat room; one starts the room's game, and
// both hear from the match master that matching started, how many games
// wait and where the game is ready; a cancel is answered.
#include "tests/qlserver/Support/GameTestSupport.h"
#include "tests/qlserver/Support/TwoPlayerLobby.h"

using namespace QLClientHelper1;
using LobbyStandIn::ChatServerStandIn;
using LobbyStandIn::MatchServerStandIn;

namespace
{

class MatchEndToEndTest : public TwoPlayerLobbyTest<GameUI>
{
protected:
    std::vector<ServerRecord> ServiceServers() const override
    {
        std::vector<ServerRecord> servers = ChatServerStandIn::ServerRecords();
        servers.push_back(MatchServerStandIn::ServerRecordOf());
        return servers;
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
    LogIn(mOne, 5, L"one");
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

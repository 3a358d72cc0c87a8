// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process: they list its areas, meet in its room, and a line of chat
// that one says reaches the other, while the room's host answers it.
#include "tests/qlserver/Support/ChatTestSupport.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/CP/ChatTypes.h"
#include "qlserver/clienthelper/Framework/IClientFramework.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <algorithm>
#include <memory>

using namespace QLClientHelper1;
using LobbyStandIn::ChatServerStandIn;
using LobbyStandIn::IndexServerStandIn;

namespace
{

// The chat callbacks, and the login's two answers.
class LobbyUI : public ChatUI
{
public:
    void OnCreateSessionResult(_dword result) override { mEvents.push_back(L"CreateSession " + std::to_wstring(result)); }
    void OnConnectISResult(_dword connected, QLFC::QLUID, _dword, const _char*, const Tessik::Array<ISEntry>*) override
    {
        mEvents.push_back(L"ConnectIS " + std::to_wstring(connected));
    }

    bool Has(const std::wstring& event) const
    {
        return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
    }
};

struct Player
{
    IClientFramework* mFramework = _null;
    LobbyUI mUI;
    RecordingLinkLog mLog;
};

class ChatEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = Tessik::CreateNetworkManager();
        mStandIn.reset(new IndexServerStandIn(*mManager));
        std::vector<ServerRecord> servers = ChatServerStandIn::ServerRecords();
        QLFC::QLUID account = QLFC::QLUID();
        account.m_Field1 = 1;
        account.m_Field2 = (0x4 << 16) | 1;
        servers.push_back(ServerRecord{ account, 0x4, 1, IPC_SERVER_USABLE });
        mStandIn->SetServers(servers);
        ASSERT_TRUE(mStandIn->Start());
    }

    void TearDown() override
    {
        for (Player* player : { &mOne, &mTwo })
            if (player->mFramework != _null)
                player->mFramework->Release();
        mStandIn.reset();
        mManager->DeleteSingleton(1);
    }

    // Logs player in on its own lobby session.
    void LogIn(Player& player, int session, const wchar_t* name)
    {
        player.mFramework = CreateClientFramework();
        ASSERT_NE(_null, player.mFramework);
        player.mFramework->Initialize(&player.mUI, session, 0);
        player.mFramework->SetLog(&player.mLog);
        player.mFramework->SetISAddress(mStandIn->GetAddress());
        player.mFramework->GetUIProcessor()->ConnectIS();
        ASSERT_TRUE(PumpUntil(*player.mFramework, [&] { return player.mUI.Has(L"ConnectIS 1"); }));
        player.mFramework->GetUIProcessor()->Validate(name, L"pw");
        ASSERT_TRUE(PumpUntil(*player.mFramework, [&] { return player.mUI.Has(L"CreateSession 105000"); }));
        player.mUI.mEvents.clear();
    }

    bool Pump(Player& player, const std::wstring& event)
    {
        return PumpUntil(*player.mFramework, [&] { return player.mUI.Has(event); });
    }

    Tessik::INetworkManager* mManager = _null;
    std::unique_ptr<IndexServerStandIn> mStandIn;
    Player mOne;
    Player mTwo;
};

}

TEST_F(ChatEndToEndTest, TwoPlayersListTheAreasMeetInTheRoomAndHearEachOther)
{
    LogIn(mOne, 5, L"one");
    LogIn(mTwo, 6, L"two");
    IUIProcessor& one = *mOne.mFramework->GetUIProcessor();
    IUIProcessor& two = *mTwo.mFramework->GetUIProcessor();

    EXPECT_EQ(1u, one.QueryAllAreaList(0));
    ASSERT_TRUE(Pump(mOne, L"AllAreas ctx=0 children=1"));
    const AreaNode* area = one.FindArea(ChatServerStandIn::_AREA);
    ASSERT_NE(_null, area);
    EXPECT_STREQ(L"Velkor", area->m_Name);
    EXPECT_EQ(2u, one.GetAreaDepth(ChatServerStandIn::_SUB_AREA));
    EXPECT_EQ(1u, one.QueryRoomList(0, ChatServerStandIn::_AREA, 0xFFFFFFFF));
    ASSERT_TRUE(Pump(mOne, L"RoomList area=2 count=1 rooms=1 type=4294967295"));

    EXPECT_EQ(1u, one.JoinRoomByName(ChatServerStandIn::_AREA, L"Lobby", L"", 7, 1));
    ASSERT_TRUE(Pump(mOne, L"JoinRoom ctx=7 result=106010 room=100 name=Lobby server=458754"));
    EXPECT_EQ(1u, two.JoinRoom(8, 458754, ChatServerStandIn::_ROOM, 0, _null, 0));
    ASSERT_TRUE(Pump(mTwo, L"JoinRoom ctx=8 result=106010 room=100 name=Lobby server=458754"));
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] { return one.FindRoom(100)->m_Members.Number() == 2; }));

    EXPECT_EQ(1u, one.Chat(1, 100, 0, L"hello there"));
    _dword oneID = mOne.mFramework->GetLocalID();
    ASSERT_TRUE(Pump(mTwo, L"Chat type=1 room=100 to=0 from=" + std::to_wstring(oneID) + L" text=hello there"));
    ASSERT_TRUE(Pump(mOne, L"Chat type=1 room=100 to=" + std::to_wstring(oneID) + L" from=1 text=Host heard: hello there"))
        << ::testing::PrintToString(mOne.mUI.mEvents);
    EXPECT_EQ(std::vector<std::wstring>{ L"100 " + std::to_wstring(oneID) + L": hello there" }, mStandIn->ChatLines());

    EXPECT_EQ(1u, two.QuitRoom(9, 100));
    ASSERT_TRUE(Pump(mTwo, L"QuitRoom ctx=9 result=106030 id=100 room=100 name=Lobby server=458754"));
    ASSERT_TRUE(PumpUntil(*mOne.mFramework, [&] { return one.FindRoom(100)->m_Members.Number() == 1; }));
}

// Two frameworks as the launcher gets them, logged in to the lobby stand-in
// in this process: each logs in to the buddy master, finds the other online
// in its buddy list, hears of the other's status, and a buddy chat line that
// one sends reaches the other.
#include "tests/qlserver/Support/BuddyTestSupport.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Framework/IClientFramework.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <algorithm>
#include <memory>

using namespace QLClientHelper1;
using LobbyStandIn::BuddyServerStandIn;
using LobbyStandIn::IndexServerStandIn;

namespace
{

class LobbyBuddyUI : public BuddyUI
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
    LobbyBuddyUI mUI;
    RecordingLinkLog mLog;
};

class BuddyEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = Tessik::CreateNetworkManager();
        mStandIn.reset(new IndexServerStandIn(*mManager));
        QLFC::QLUID account = QLFC::QLUID();
        account.m_Field1 = 1;
        account.m_Field2 = (0x4 << 16) | 1;
        mStandIn->SetServers({ BuddyServerStandIn::ServerRecordOf(), ServerRecord{ account, 0x4, 1, IPC_SERVER_USABLE } });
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

TEST_F(BuddyEndToEndTest, TwoPlayersFindEachOtherOnlineAndOnesChatReachesTheOther)
{
    LogIn(mOne, 5, L"one");
    LogIn(mTwo, 6, L"two");
    IUIProcessor& one = *mOne.mFramework->GetUIProcessor();
    IUIProcessor& two = *mTwo.mFramework->GetUIProcessor();
    const _dword oneID = mOne.mFramework->GetLocalID();
    const _dword twoID = mTwo.mFramework->GetLocalID();
    const std::wstring server = std::to_wstring(BuddyServerStandIn::ServerQLUID().m_Field2);

    EXPECT_EQ(1u, one.LoginBuddyServer(3, 0, 0));
    ASSERT_TRUE(Pump(mOne, L"Login ctx=3 result=0 server=" + server));
    EXPECT_EQ(1u, two.LoginBuddyServer(4, 0, 0));
    ASSERT_TRUE(Pump(mTwo, L"Login ctx=4 result=0 server=" + server));
    ASSERT_TRUE(Pump(mTwo, L"State buddy=" + std::to_wstring(oneID) + L" mask=0x8000 status=0 buffer=-"));
    ASSERT_TRUE(Pump(mOne, L"State buddy=" + std::to_wstring(twoID) + L" mask=0x8000 status=0 buffer=-"));
    const Tessik::Array<BuddyInfo>& buddies = *static_cast<const Tessik::Array<BuddyInfo>*>(two.GetBuddyList());
    ASSERT_EQ(1u, buddies.Number());
    EXPECT_EQ(oneID, buddies[0].m_BuddyID);
    EXPECT_EQ(0u, buddies[0].m_Status);

    two.SetHidden(1);
    ASSERT_TRUE(Pump(mOne, L"State buddy=" + std::to_wstring(twoID) + L" mask=0x1 status=1 buffer=-"));

    EXPECT_EQ(1u, two.SendBuddyChat(oneID, L"hello buddy"));
    ASSERT_TRUE(Pump(mOne, L"Chat from=" + std::to_wstring(twoID) + L" text=hello buddy"));
    EXPECT_EQ(std::vector<std::wstring>{ std::to_wstring(twoID) + L">" + std::to_wstring(oneID) + L": hello buddy" },
              mStandIn->BuddyChatLines());
}

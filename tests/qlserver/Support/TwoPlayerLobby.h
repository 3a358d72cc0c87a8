// Two frameworks as the launcher gets them, each on its own lobby session,
// logged in to the lobby stand-in in this process: the stand-in lists the
// service servers a test names beside its account server. RecordingUI is the
// service's recording callbacks; the login's two answers are recorded too.
#pragma once

#include "tests/qlserver/Support/FrameworkFakes.h"
#include "tests/qlserver/Support/IPCLinkTestSupport.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Faces/IClientFramework.h"
#include "qlserver/clienthelper/Faces/IUIProcessor.h"
#include "qlserver/clienthelper/IS/IPCRecords.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

template <class RecordingUI>
class LobbyLoginUI : public RecordingUI
{
public:
    void OnCreateSessionResult(_dword result) override
    {
        this->mEvents.push_back(L"CreateSession " + std::to_wstring(result));
    }
    void OnConnectISResult(_dword connected, QLFC::QLUID, _dword, const _char*,
                           const Tessik::Array<QLClientHelper1::ISEntry>*) override
    {
        this->mEvents.push_back(L"ConnectIS " + std::to_wstring(connected));
    }

    bool Has(const std::wstring& event) const
    {
        return std::find(this->mEvents.begin(), this->mEvents.end(), event) != this->mEvents.end();
    }
};

template <class RecordingUI>
struct LobbyPlayer
{
    QLClientHelper1::IClientFramework* mFramework = _null;
    LobbyLoginUI<RecordingUI> mUI;
    RecordingLinkLog mLog;
};

template <class RecordingUI>
class TwoPlayerLobbyTest : public ::testing::Test
{
protected:
    using Player = LobbyPlayer<RecordingUI>;

    // The servers of the service under test, listed before the account server.
    virtual std::vector<QLClientHelper1::ServerRecord> ServiceServers() const = 0;

    void SetUp() override
    {
        mManager = Tessik::CreateNetworkManager();
        mStandIn.reset(new LobbyStandIn::IndexServerStandIn(*mManager));
        std::vector<QLClientHelper1::ServerRecord> servers = ServiceServers();
        servers.push_back(LobbyStandIn::AccountServerRecord());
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
    std::unique_ptr<LobbyStandIn::IndexServerStandIn> mStandIn;
    Player mOne;
    Player mTwo;
};

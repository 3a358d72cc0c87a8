// A framework as the launcher gets it, logged in to the lobby stand-in in
// this process, asks for the news and gets the stand-in's news text in its
// parts.
#include "tests/qlserver/Support/FrameworkFixture.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/Framework/IClientFramework.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <algorithm>
#include <memory>

using namespace QLClientHelper1;
using LobbyStandIn::IndexServerStandIn;
using LobbyStandIn::NewsServerStandIn;

namespace
{

class NewsLobbyUI : public IClientUI
{
public:
    void OnCreateSessionResult(_dword result) override { mEvents.push_back(L"CreateSession " + std::to_wstring(result)); }
    void OnConnectISResult(_dword connected, QLFC::QLUID, _dword, const _char*, const Tessik::Array<ISEntry>*) override
    {
        mEvents.push_back(L"ConnectIS " + std::to_wstring(connected));
    }
    void OnQueryNewsRecv(_dword context, _dword result, _dword languageID, const _char* first, const _char* second,
                         const _char* third, const void*, _dword count, const void*) override
    {
        mEvents.push_back(L"News " + std::to_wstring(context) + L" " + std::to_wstring(result) + L" " +
                          std::to_wstring(languageID) + L" " + first + L"|" + second + L"|" + third + L"|" +
                          std::to_wstring(count));
    }

    bool Has(const std::wstring& event) const
    {
        return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
    }

    std::vector<std::wstring> mEvents;
};

}

TEST(NewsEndToEnd, TheLobbysNewsArriveInTheirParts)
{
    Tessik::INetworkManager* manager = Tessik::CreateNetworkManager();
    {
        IndexServerStandIn standIn(*manager);
        QLFC::QLUID account = QLFC::QLUID();
        account.m_Field1 = 1;
        account.m_Field2 = (0x4 << 16) | 1;
        standIn.SetServers({ ServerRecord{ account, 0x4, 1, IPC_SERVER_USABLE }, NewsServerStandIn::ServerRecordOf() });
        ASSERT_TRUE(standIn.Start());

        NewsLobbyUI ui;
        RecordingLinkLog log;
        IClientFramework* framework = CreateClientFramework();
        ASSERT_NE(_null, framework);
        framework->Initialize(&ui, 5, 0);
        framework->SetLog(&log);
        framework->SetClientInfo(1, 2, 3, 4, 0x0409);
        framework->SetISAddress(standIn.GetAddress());
        framework->GetUIProcessor()->ConnectIS();
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"ConnectIS 1"); }));
        framework->GetUIProcessor()->Validate(L"reader", L"pw");
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"CreateSession 105000"); }));

        EXPECT_EQ(1u, framework->GetUIProcessor()->QueryNews(31, 0));
        const std::wstring news = L"News 31 102000 1033 Velkor news|The lobby is open|Have a good game|0";
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(news); })) << testing::PrintToString(ui.mEvents);
        framework->Release();
    }
    manager->DeleteSingleton(1);
}

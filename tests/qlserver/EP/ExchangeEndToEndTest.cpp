// A framework as the launcher gets it, logged in to the lobby stand-in in
// this process, asks the item exchange for its policy and its items and buys
// the one on offer, then an item that is not.
#include "tests/qlserver/Support/FrameworkFixture.h"

#include "Source/Network/Core/INetworkManager.h"
#include "qlserver/clienthelper/EP/ExchangeItem.h"
#include "qlserver/clienthelper/EP/ExchangeMessages.h"
#include "qlserver/clienthelper/Framework/IClientFramework.h"
#include "tools/Lobby/IndexServerStandIn.h"

#include <algorithm>

using namespace QLClientHelper1;
using LobbyStandIn::ExchangeServerStandIn;
using LobbyStandIn::IndexServerStandIn;

namespace
{

class ExchangeLobbyUI : public IClientUI
{
public:
    void OnCreateSessionResult(_dword result) override { mEvents.push_back(L"CreateSession " + std::to_wstring(result)); }
    void OnConnectISResult(_dword connected, QLFC::QLUID, _dword, const _char*, const Tessik::Array<ISEntry>*) override
    {
        mEvents.push_back(L"ConnectIS " + std::to_wstring(connected));
    }
    void OnQueryPolicyRes(_dword first, _dword second) override
    {
        mEvents.push_back(L"Policy " + std::to_wstring(first) + L"," + std::to_wstring(second));
    }
    void OnQueryItemRes(_dword number, _dword, const void* items, _dword context) override
    {
        const Tessik::Array<ExchangeItem>& list = *static_cast<const Tessik::Array<ExchangeItem>*>(items);
        std::wstring line = L"Items " + std::to_wstring(context) + L" " + std::to_wstring(number);
        for (_dword i = 0; i < list.Number(); i++)
            line += L" " + std::to_wstring(list[i].m_ItemID) + L":" + list[i].m_Text1.Text() + L":" +
                    std::to_wstring(list[i].m_Value1) + L":" + std::to_wstring(list[i].m_Units.Number());
        mEvents.push_back(line);
    }
    void OnBuyRes(_dword result, const Tessik::Array<_dword>* failed) override
    {
        std::wstring line = L"Buy " + std::to_wstring(result);
        for (_dword i = 0; i < failed->Number(); i++)
            line += L" " + std::to_wstring((*failed)[i]);
        mEvents.push_back(line);
    }

    bool Has(const std::wstring& event) const
    {
        return std::find(mEvents.begin(), mEvents.end(), event) != mEvents.end();
    }

    std::vector<std::wstring> mEvents;
};

}

TEST(ExchangeEndToEnd, TheLobbysItemIsListedAndBought)
{
    Tessik::INetworkManager* manager = Tessik::CreateNetworkManager();
    {
        IndexServerStandIn standIn(*manager);
        QLFC::QLUID account = QLFC::QLUID();
        account.m_Field1 = 1;
        account.m_Field2 = (0x4 << 16) | 1;
        standIn.SetServers({ ServerRecord{ account, 0x4, 1, IPC_SERVER_USABLE }, ExchangeServerStandIn::ServerRecordOf() });
        ASSERT_TRUE(standIn.Start());

        ExchangeLobbyUI ui;
        RecordingLinkLog log;
        IClientFramework* framework = CreateClientFramework();
        ASSERT_NE(_null, framework);
        framework->Initialize(&ui, 5, 0);
        framework->SetLog(&log);
        framework->SetISAddress(standIn.GetAddress());
        IUIProcessor& requests = *framework->GetUIProcessor();
        requests.ConnectIS();
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"ConnectIS 1"); }));
        requests.Validate(L"trader", L"pw");
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"CreateSession 105000"); }));

        EXPECT_EQ(1u, requests.QueryPolicy());
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"Policy 5,30"); })) << testing::PrintToString(ui.mEvents);
        EXPECT_EQ(1u, requests.QueryItem(0, 10, _null, 0, 44));
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"Items 44 1 7001:Velkor blade:250:1"); }))
            << testing::PrintToString(ui.mEvents);

        const ExchangeEntry offered = { { ExchangeServerStandIn::_ITEM_ID, 1, 0 } };
        EXPECT_EQ(1u, requests.BuyItem(&offered, 1, 0, L"for me", L"blade"));
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"Buy 115000"); })) << testing::PrintToString(ui.mEvents);
        const ExchangeEntry missing = { { 99, 1, 0 } };
        EXPECT_EQ(1u, requests.GiftItem(&missing, 1, L" ", _null, _null));
        EXPECT_TRUE(PumpUntil(*framework, [&] { return ui.Has(L"Buy 115003 99"); })) << testing::PrintToString(ui.mEvents);
        framework->Release();
    }
    manager->DeleteSingleton(1);
}
